// The panels laid out headless with the toolkit and the embedded fonts;
// what they show is read back from the accessibility tree and the layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/a11y/a11y_tree.h"
#include "app/client_app.h"
#include "app/frame/frame_gui.h"
#include "app/gui/gui_frame.h"
#include "app/incoming/theme_limits.h"
#include "app/model/frame_input.h"
#include "app/model/frame_plan.h"
#include "app/welcome/welcome_text_assets.h"
#include "common/text.h"
#include "font_atlas.h"

namespace orlune {
namespace {

class Headless {
public:
    explicit Headless(float font_size) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        // No platform back-end: any key slots do, as no key reaches the toolkit.
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
        ImGui::StyleColorsDark();
        fonts_ = build_font_atlas(font_size);
        unsigned char* pixels = nullptr;
        int w = 0;
        int h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        app.connect_started = true;
        app.conn_state = ConnState::Online;
        app.font_size = font_size;
        app.platform.utc_offset_seconds = [] { return 0L; };
    }
    ~Headless() { ImGui::DestroyContext(); }

    // One frame of the given size, with these keys.
    const A11yTree& frame(float width, float height, std::vector<KeyEvent> keys = {}) {
        FrameInput input;
        input.time = now_ += 0.1;
        input.width = width;
        input.height = height;
        input.keys = std::move(keys);
        input.input_field_focused = state_.input_focused;
        FramePlan plan = app.update_before_panels(input);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 0.1f;
        ImGui::NewFrame();
        tree_.clear();
        tree_.window_active = true;
        GuiFrame gui{fonts_, state_, tree_};
        draw_frame(app, plan, gui);
        ImGui::Render();
        return tree_;
    }

    ClientApp app{Platform{}};

private:
    GuiFonts fonts_;
    GuiState state_;
    A11yTree tree_;
    double now_ = 0.0;
};

const A11yNode* with_label(const A11yTree& tree, A11yRole role, std::string_view start) {
    for (const auto& node : tree.nodes) {
        if (node.role == role && node.label.starts_with(start)) return &node;
    }
    return nullptr;
}

std::vector<const A11yNode*> with_role(const A11yTree& tree, A11yRole role) {
    std::vector<const A11yNode*> found;
    for (const auto& node : tree.nodes) {
        if (node.role == role && node.parent == a11y_id("window")) found.push_back(&node);
    }
    return found;
}

const A11yNode* focused(const A11yTree& tree) { return tree.focus ? tree.find(*tree.focus) : nullptr; }

float top_of_window(const char* name) {
    ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window ? window->Pos.y : -1.0f;
}

TEST(Panels, PromptAreaShowsEveryRowOfTheLongestPrompts) {
    struct Case {
        const char* name;
        float font_size;
        float width;
        std::string prompt;
    };
    const Case cases[] = {
        {"three lines at 20", 20.0f, 1280.0f, "Lucie — Place du Beffroi\nPV 42/42 · Mana 17/17\nOr 12"},
        {"a wrapped line", 15.0f, 800.0f, "&CLR[#3fd0a0]Lucie&ECL " + std::string(120, 'a') + " fin\nPV 42/42"},
        {"one line", 15.0f, 800.0f, "PV 42/42"},
    };
    for (const auto& c : cases) {
        Headless gui(c.font_size);
        gui.app.in_game = true;
        gui.app.prompt = c.prompt;
        gui.frame(c.width, 800);
        const A11yTree& tree = gui.frame(c.width, 800);
        const A11yNode* prompt = with_label(tree, A11yRole::Label, c.prompt.starts_with("&") ? "Lucie" : c.prompt.substr(0, 5));
        ASSERT_NE(prompt, nullptr) << c.name;
        const A11yNode* field = with_label(tree, A11yRole::TextInput, "Saisie");
        ASSERT_NE(field, nullptr) << c.name;
        // The whole prompt lies inside the bottom panel, above the field.
        EXPECT_GE(prompt->bounds.y, top_of_window("##bas")) << c.name;
        EXPECT_LE(prompt->bounds.y + prompt->bounds.height, field->bounds.y) << c.name;
        EXPECT_GE(prompt->bounds.height, c.font_size * 0.9f) << c.name;
    }
}

TEST(Panels, HintFitsBesideTheFieldOrWrapsBelowIt) {
    struct Case {
        const char* name;
        float width;
        bool completion;
    };
    for (const Case c : {Case{"return hint, 800", 800, false}, Case{"return hint, 1280", 1280, false},
                         Case{"candidates, 800", 800, true}, Case{"candidates, 1280", 1280, true}}) {
        Headless gui(15.0f);
        gui.app.in_game = true;
        gui.app.prompt = "PV 42/42";
        if (c.completion) {
            gui.app.input = "attaquer";
            gui.app.completion = Completion{"", "att", {"attaquer", "attendre", "atteler", "attacher", "attiser"},
                                            "attaquer", 0};
        }
        gui.frame(c.width, 800);
        const A11yTree& tree = gui.frame(c.width, 800);
        const A11yNode* hint = with_label(tree, A11yRole::Label, c.completion ? "attaquer, attendre" : "Tapez /unlog");
        ASSERT_NE(hint, nullptr) << c.name;
        EXPECT_LE(hint->bounds.x + hint->bounds.width, c.width) << c.name;
        EXPECT_LE(hint->bounds.y + hint->bounds.height, 800.0f) << c.name;
        EXPECT_GE(hint->bounds.y, top_of_window("##bas")) << c.name;
        if (c.completion) {
            EXPECT_NE(hint->label.find("Échap : annuler"), std::string::npos) << c.name;
        }
    }
}

TEST(Panels, LargestThemeFontLeavesTheInputLineAndTheJournalInTheSmallestWindow) {
    // The smallest window, with a two-row prompt and the hint wrapped below
    // the field: the field stays in sight under the top bar, has the
    // keyboard, and the journal keeps a few rows.
    constexpr float kWidth = 800.0f;
    constexpr float kHeight = 600.0f;
    Headless gui(kMaxFontSize);
    gui.app.in_game = true;
    gui.app.prompt = "Lucie — Place du Beffroi\nPV 42/42";
    gui.frame(kWidth, kHeight);
    const A11yTree& tree = gui.frame(kWidth, kHeight);
    const A11yNode* field = with_label(tree, A11yRole::TextInput, "Saisie");
    ASSERT_NE(field, nullptr);
    const ImGuiWindow* top = ImGui::FindWindowByName("##haut");
    ASSERT_NE(top, nullptr);
    EXPECT_GE(field->bounds.y, top->Pos.y + top->Size.y);
    EXPECT_LE(field->bounds.y + field->bounds.height, kHeight);
    EXPECT_EQ(focused(tree), field);
    const ImGuiWindow* journal = ImGui::FindWindowByName("##centre");
    ASSERT_NE(journal, nullptr);
    EXPECT_GE(journal->Size.y, 4 * kMaxFontSize);
}

TEST(Panels, WelcomeScreenAndNewsAreAllInTheTreeAndReachedWithTab) {
    set_welcome_texts({"Bienvenue à Orlune, cité portuaire.\nDeuxième ligne.\n\nSecond paragraphe d'Orlune.",
                       "Éditeur : personne.\n\nLe jeu est gratuit."});
    Headless gui(15.0f);
    for (int i = 0; i < 10; ++i) {
        gui.app.news.push_back({"2026-12-" + std::to_string(10 + i), "Nouvelle " + std::to_string(30 - i),
                                "Texte de la nouvelle " + std::to_string(30 - i), std::nullopt, std::nullopt});
    }
    gui.app.news_total = 30;
    gui.frame(1280, 800);
    const A11yTree* tree = &gui.frame(1280, 800);

    EXPECT_NE(with_label(*tree, A11yRole::Label, "● Serveur en ligne"), nullptr);
    EXPECT_NE(with_label(*tree, A11yRole::Label, "Journal de bord"), nullptr);
    EXPECT_NE(with_label(*tree, A11yRole::Label, "1–10 sur 30"), nullptr);
    EXPECT_NE(with_label(*tree, A11yRole::Label, "Nouvelle 30"), nullptr);
    const auto texts = with_role(*tree, A11yRole::MultilineText);
    // Two paragraphs of introduction and ten article bodies, read-only.
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const A11yNode* n) {
        return n->value == "Bienvenue à Orlune, cité portuaire.\nDeuxième ligne.";
    }));
    for (const auto* text : texts) EXPECT_TRUE(text->read_only);
    const A11yNode* toggle = with_label(*tree, A11yRole::Button, "Mentions légales");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->expanded, false);
    const A11yNode* older = with_label(*tree, A11yRole::Button, "‹ précédents");
    const A11yNode* newer = with_label(*tree, A11yRole::Button, "suivants ›");
    ASSERT_TRUE(older && newer && with_label(*tree, A11yRole::Button, "»"));
    EXPECT_TRUE(older->enabled);
    EXPECT_FALSE(newer->enabled);

    // The keyboard starts on the big button; Tab goes through every stop,
    // from the welcome screen into the news panel and round again. A
    // disabled button is no stop.
    ASSERT_NE(focused(*tree), nullptr);
    EXPECT_EQ(focused(*tree)->label, "Entrer dans Orlune");
    // A text takes the keyboard a frame after the one that focuses it.
    auto tab = [&](bool backwards) {
        gui.frame(1280, 800, {KeyEvent{Key::Tab, true, false, false, backwards}});
        gui.frame(1280, 800);
        tree = &gui.frame(1280, 800);
    };
    std::vector<std::string> order;
    for (int i = 0; i < 15; ++i) {
        tab(false);
        const A11yNode* now = focused(*tree);
        ASSERT_NE(now, nullptr) << "after " << i + 1 << " Tab";
        order.push_back(now->role == A11yRole::MultilineText ? (now->value ? now->value->str().substr(0, 6) : "")
                                                             : now->label.str());
    }
    const std::vector<std::string> expected = {
        "Bienve", "Second", "Mentions légales", "‹ précédents", "Texte ", "Texte ", "Texte ", "Texte ", "Texte ",
        "Texte ", "Texte ", "Texte ", "Texte ", "Texte ", "Entrer dans Orlune"};
    EXPECT_EQ(order, expected);

    // Shift+Tab back to the toggle, and Enter opens the legal notice.
    for (int i = 0; i < 12; ++i) {
        tab(true);
    }
    ASSERT_NE(focused(*tree), nullptr);
    ASSERT_EQ(focused(*tree)->label, "Mentions légales");
    gui.frame(1280, 800, {KeyEvent{Key::Enter, true}});
    tree = &gui.frame(1280, 800);
    EXPECT_TRUE(gui.app.legal_open);
    EXPECT_EQ(with_label(*tree, A11yRole::Button, "Mentions légales")->expanded, true);
    const auto with_legal = with_role(*tree, A11yRole::MultilineText);
    EXPECT_TRUE(std::any_of(with_legal.begin(), with_legal.end(),
                            [](const A11yNode* n) { return n->value == "Le jeu est gratuit."; }));

    // The legal notice's paragraphs are stops too, before the news.
    for (int i = 0; i < 3; ++i) {
        tab(false);
    }
    ASSERT_NE(focused(*tree), nullptr);
    EXPECT_EQ(focused(*tree)->label, "‹ précédents");
}

// Whether a texture place is one of the font's glyphs, not the white pixel
// that fills are drawn from or the strips that smooth lines are.
bool is_glyph_uv(ImVec2 uv) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    for (int id : {atlas->PackIdMouseCursors, atlas->PackIdLines}) {
        const ImFontAtlasCustomRect* r = atlas->GetCustomRectByIndex(id);
        if (!r) continue;
        const float u0 = r->X * atlas->TexUvScale.x;
        const float v0 = r->Y * atlas->TexUvScale.y;
        const float u1 = (r->X + r->Width) * atlas->TexUvScale.x;
        const float v1 = (r->Y + r->Height) * atlas->TexUvScale.y;
        if (uv.x >= u0 && uv.x <= u1 && uv.y >= v0 && uv.y <= v1) return false;
    }
    return true;
}

// Glyphs of the windows whose name holds `part` (and not `but`) that their
// draw command's clip cuts through, top or bottom: a row drawn in part.
int glyphs_cut_in(std::string_view part, std::string_view but) {
    int cut = 0;
    for (ImGuiWindow* window : GImGui->Windows) {
        const std::string_view name(window->Name);
        if (!window->Active || name.find(part) == std::string_view::npos || name.find(but) != std::string_view::npos) {
            continue;
        }
        const ImDrawList& dl = *window->DrawList;
        for (const ImDrawCmd& cmd : dl.CmdBuffer) {
            for (unsigned i = 0; i + 6 <= cmd.ElemCount; i += 6) {
                float top = 1e9f;
                float bottom = -1e9f;
                bool glyph = true;
                for (unsigned k = 0; k < 6; ++k) {
                    const int index = static_cast<int>(cmd.IdxOffset + i + k);
                    const ImDrawVert& v = dl.VtxBuffer[static_cast<int>(cmd.VtxOffset + dl.IdxBuffer[index])];
                    glyph = glyph && is_glyph_uv(v.uv);
                    top = std::min(top, v.pos.y);
                    bottom = std::max(bottom, v.pos.y);
                }
                const bool seen = bottom > cmd.ClipRect.y && top < cmd.ClipRect.w;
                if (glyph && seen && (top < cmd.ClipRect.y - 0.5f || bottom > cmd.ClipRect.w + 0.5f)) ++cut;
            }
        }
    }
    return cut;
}

// The lists' scroll areas show whole rows: beside the map strip the left
// panel's lists are short, and whatever the window's height no row of
// "Groupe" or of the other lists is drawn cut by the area's edge.
TEST(Panels, SidePanelListsShowOnlyWholeRows) {
    Headless gui(15.0f);
    gui.app.in_game = true;
    gui.app.prompt = "PV 42/42";
    gui.app.map.rooms = {proto::MapRoom{0, 0, 0, 3, 1, 0}, proto::MapRoom{1, 0, 0, 2, 0, 1}};
    gui.app.who_text = "Lucie — Place des Portails\nAubin — Quais";
    gui.app.group_text = "Lucie (chef) — PV 42/42\nAubin — PV 30/30\nMaëlle — PV 12/25";
    for (int i = 0; i < 20; ++i) gui.app.bless_text += "Bénédiction " + std::to_string(i) + " (10 min)\n";
    for (float height = 560; height <= 680; height += 3) {
        gui.frame(1280, height);
        gui.frame(1280, height);
        EXPECT_EQ(glyphs_cut_in("##listes", "##carte"), 0) << "1280 x " << height;
        EXPECT_EQ(glyphs_cut_in("##gauche", "##carte"), 0) << "1280 x " << height;
        gui.frame(800, height);
        gui.frame(800, height);
        EXPECT_EQ(glyphs_cut_in("##gauche", "##carte"), 0) << "800 x " << height;
    }
}

// The welcome screen and the news scroll when the window is short: no row
// of the introduction or of an article shows cut by their edge.
TEST(Panels, TheWelcomeScreenAndTheNewsShowOnlyWholeRows) {
    std::string intro;
    for (int p = 0; p < 4; ++p) {
        for (int l = 0; l < 5; ++l) intro += "Sur ses quais se croisent marins et voyageurs " + std::to_string(l) + "\n";
        intro += "\n";
    }
    set_welcome_texts({intro, "Éditeur : personne."});
    Headless gui(15.0f);
    for (int i = 0; i < 10; ++i) {
        gui.app.news.push_back({"2026-12-" + std::to_string(10 + i), "Nouvelle " + std::to_string(30 - i),
                                "Une ligne de la nouvelle.\nUne autre ligne.", std::nullopt, std::nullopt});
    }
    gui.app.news_total = 30;
    for (float height = 560; height <= 680; height += 3) {
        gui.frame(800, height);
        gui.frame(800, height);
        EXPECT_EQ(glyphs_cut_in("##accueil", "\x01"), 0) << "800 x " << height;
        gui.frame(1280, height);
        gui.frame(1280, height);
        EXPECT_EQ(glyphs_cut_in("##accueil", "\x01"), 0) << "1280 x " << height;
        EXPECT_EQ(glyphs_cut_in("##articles", "\x01"), 0) << "1280 x " << height;
    }
}

// Where the glyphs drawn by the windows whose name holds `part` stand.
std::vector<ImVec2> glyph_vertices_of(std::string_view part) {
    std::vector<ImVec2> out;
    for (ImGuiWindow* window : GImGui->Windows) {
        if (!window->Active || std::string_view(window->Name).find(part) == std::string_view::npos) continue;
        for (const ImDrawVert& v : window->DrawList->VtxBuffer) {
            if (is_glyph_uv(v.uv)) out.push_back(v.pos);
        }
    }
    return out;
}

TEST(Panels, TheJournalWindowWrapsItsLinesInsideTheFieldAndKeepsOneLinePerEntry) {
    Headless gui(15.0f);
    gui.app.in_game = true;
    gui.app.prompt = "PV 42/42";
    const std::string room =
        "Trois grands portails de lumière y bourdonnent doucement, ouverts sur des terres lointaines, "
        "au-dessus d'une fontaine de pierre bleue.";
    gui.app.add_review_lines({"Place des Portails", room, "Sorties : nord, sud."});
    gui.frame(800, 600, {KeyEvent{Key::F6, true}});
    gui.frame(800, 600);
    const A11yTree* tree = &gui.frame(800, 600);
    const auto field_of = [&] { return with_label(*tree, A11yRole::MultilineText, "Journal des messages"); };
    ASSERT_NE(field_of(), nullptr);
    // The screen reader still gets one line per entry.
    ASSERT_TRUE(field_of()->value);
    EXPECT_EQ(field_of()->value->view(), "Place des Portails\n" + room + "\nSorties : nord, sud.");
    std::vector<const A11yNode*> rows;
    for (const auto& node : tree->nodes) {
        if (node.parent == field_of()->id && node.role == A11yRole::TextRun) rows.push_back(&node);
    }
    ASSERT_EQ(rows.size(), 3u);
    // The room's line takes several rows of the field, and the next line starts below them.
    EXPECT_GE(rows[1]->bounds.height, 2 * 15.0f);
    EXPECT_FLOAT_EQ(rows[2]->bounds.y, rows[1]->bounds.y + rows[1]->bounds.height);
    // Nothing drawn for the text passes the field's right edge.
    const float right = field_of()->bounds.x + field_of()->bounds.width;
    const auto drawn = glyph_vertices_of("##journal_defilement");
    ASSERT_FALSE(drawn.empty());
    for (const ImVec2& v : drawn) EXPECT_LE(v.x, right + 0.5f);

    // A click at the start of the room line's second row puts the caret
    // there, inside that line, not on the line below it.
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(rows[1]->bounds.x + ImGui::GetStyle().FramePadding.x + 1.0f, rows[1]->bounds.y + 15.0f + 7.0f);
    io.MouseDown[0] = true;
    gui.frame(800, 600);
    io.MouseDown[0] = false;
    tree = &gui.frame(800, 600);
    ASSERT_NE(field_of(), nullptr);
    ASSERT_TRUE(field_of()->caret);
    const std::size_t room_start = std::string_view("Place des Portails\n").size();
    const std::size_t offset = field_of()->caret->offset;
    EXPECT_GT(offset, room_start + 20) << "caret at " << offset;
    // It starts a row: after the space the line broke at.
    const std::u32string text = to_u32(field_of()->value->view());
    ASSERT_LT(offset, room_start + to_u32(room).size());
    EXPECT_EQ(text[offset - 1], U' ');
    EXPECT_EQ(field_of()->caret->anchor, offset);
}

}  // namespace
}  // namespace orlune

namespace orlune {
namespace {

struct RecordingSender : session::WsSender {
    std::vector<std::string> sent;
    void send_text(std::string text) override { sent.push_back(std::move(text)); }
};

struct NoEvents : session::WsReceiver {
    void drain(std::vector<session::WsEvent>&) override {}
};

bool holds(const A11yTree& tree, std::string_view secret) {
    for (const auto& node : tree.nodes) {
        if (node.label.find(secret) != std::string::npos) return true;
        if (node.value && node.value->find(secret) != std::string::npos) return true;
    }
    return false;
}

// A password typed in the masked field reaches the server, once, as typed,
// and nothing else: not the tree, not speech, not the review, not the
// history, not a completion request.
TEST(Panels, NothingFromTheMaskedFieldIsSpokenOrShown) {
    const std::string secret = "motdepasse";
    Headless gui(15.0f);
    auto sender = std::make_shared<RecordingSender>();
    gui.app.connection = session::WsConnection{sender, std::make_shared<NoEvents>()};
    gui.app.in_game = true;
    gui.app.prompt = "Lucie";  // the full screen, where commands are recorded
    gui.frame(1280, 800);
    gui.app.process_text(R"(&CMD{"op":"mask","on":true})", 0.0);
    gui.app.process_text("Votre mot de passe :", 0.0);
    // The field hands the keyboard over and takes it back, masked.
    const A11yTree* tree = nullptr;
    for (int i = 0; i < 5; ++i) tree = &gui.frame(1280, 800);
    const A11yNode* field = focused(*tree);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->role, A11yRole::TextInput);
    EXPECT_TRUE(field->masked);
    // The question was spoken through the window's live region.
    EXPECT_TRUE(std::any_of(tree->nodes.begin(), tree->nodes.end(), [](const A11yNode& n) {
        return n.live != A11yLive::Off && n.value == "Votre mot de passe :";
    }));

    gui.app.input = secret;  // as the toolkit's field leaves it after typing
    tree = &gui.frame(1280, 800, {KeyEvent{Key::Tab, true}});
    EXPECT_FALSE(holds(*tree, secret));
    tree = &gui.frame(1280, 800);
    EXPECT_FALSE(holds(*tree, secret));
    tree = &gui.frame(1280, 800, {KeyEvent{Key::Enter, true}});
    EXPECT_FALSE(holds(*tree, secret));
    gui.frame(1280, 800);

    std::vector<std::string> carrying;
    for (const auto& text : sender->sent) {
        if (text.find(secret) != std::string::npos) carrying.push_back(text);
    }
    EXPECT_EQ(carrying, std::vector<std::string>{secret});
    EXPECT_TRUE(gui.app.history.empty());
    EXPECT_FALSE(gui.app.completion_request);
    for (const auto& line : gui.app.review_lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// The side panels' lists are read as they are shown: a group per box named
// by its title, a label per line without its colour markers, in place.
TEST(Panels, SidePanelListsAreInTheTreeAsShown) {
    Headless gui(15.0f);
    gui.app.in_game = true;
    gui.app.prompt = "PV 42/42";
    gui.app.bless_text = "&CLR[#7fb0ff]Bénédiction de Lunora&ECL (10 min)\n\n  Pas léger (3 min)";
    gui.app.who_text = "Lucie — Place des Portails";
    gui.frame(1280, 800);
    const A11yTree& tree = gui.frame(1280, 800);

    // No connection in this test: the left panel says so.
    const A11yNode* state = tree.find(a11y_id("etat_connexion"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->label, "Déconnecté");
    const A11yNode* blessings = with_label(tree, A11yRole::Group, "Enchantements");
    ASSERT_NE(blessings, nullptr);
    std::vector<const A11yNode*> lines;
    for (const auto& node : tree.nodes) {
        if (node.parent == blessings->id) lines.push_back(&node);
    }
    ASSERT_EQ(lines.size(), 2u);  // the empty line has nothing to read
    EXPECT_EQ(lines[0]->label, "Bénédiction de Lunora (10 min)");
    EXPECT_EQ(lines[1]->label, "Pas léger (3 min)");
    // Inside their box, one under the other, the indented one further right.
    for (const A11yNode* line : lines) {
        EXPECT_GE(line->bounds.y, blessings->bounds.y);
        EXPECT_LE(line->bounds.y + line->bounds.height, blessings->bounds.y + blessings->bounds.height + 0.5f);
    }
    EXPECT_GT(lines[1]->bounds.y, lines[0]->bounds.y);
    EXPECT_GT(lines[1]->bounds.x, lines[0]->bounds.x);
    // The left panel's lists too, and a list's empty box keeps its title.
    EXPECT_NE(with_label(tree, A11yRole::Label, "Lucie — Place des Portails"), nullptr);
    EXPECT_NE(with_label(tree, A11yRole::Group, "Afflictions"), nullptr);
    EXPECT_NE(with_label(tree, A11yRole::Group, "Joueurs connectés"), nullptr);
}


}  // namespace
}  // namespace orlune
