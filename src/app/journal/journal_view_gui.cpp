// The journal in the central panel and the journal window (F6).
#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "app/a11y/a11y_caret.h"
#include "app/a11y/a11y_text_rows.h"
#include "app/a11y/journal_words.h"
#include "app/anim/anim_gui.h"
#include "app/client_app.h"
#include "app/gui/client_markup_style.h"
#include "app/gui/gui_frame.h"
#include "app/gui/layout_job_gui.h"
#include "app/journal/journal_field_gui.h"
#include "app/journal/journal_gui.h"
#include "app/journal/journal_layout.h"
#include "app/journal/journal_layout_cache.h"
#include "app/markup/layout_from_markup.h"
#include "app/model/frame_plan.h"
#include "app/shell/window_shell.h"
#include "common/text.h"

namespace orlune {
namespace {

constexpr const char* kJournalWindowTitle = "Journal — F6 ou Échap pour revenir à la saisie";

float space_width(const GuiFonts& fonts, float size) {
    ImFont* font = fonts.pick(FontFamily::Monospace, size);
    return font ? font->GetCharAdvance(' ') * size / font->FontSize : 0.0f;
}

// The journal window's field as drawn; it holds a copy of the window's text
// while the window is open.
JournalField& journal_field() {
    static JournalField field;
    return field;
}

bool at_bottom() { return ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0f; }

// Characters before the start of line `line`, and the line of a caret.
std::size_t line_start(std::string_view text, std::size_t line) {
    std::size_t at = 0;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < line; ++i) {
        const std::size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) break;
        chars += char_count(text.substr(at, nl - at)) + 1;
        at = nl + 1;
    }
    return chars;
}

std::size_t caret_line(std::string_view text, std::size_t offset) {
    std::size_t line = 0;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (chars == offset) return line;
        char32_t c = 0;
        i += decode_utf8_at(text, i, c);
        if (c == U'\n') ++line;
        ++chars;
    }
    return line + 1;  // the caret ends the text
}

// Ctrl+F: the find field above the text, and the caret put on the line found.
void draw_find_field(ClientApp& app, GuiFrame& gui) {
    if (!app.journal_find) {
        gui.state.journal_find_focused = false;
        return;
    }
    JournalFindState& find = *app.journal_find;
    ImGui::TextUnformatted("Rechercher :");
    ImGui::SameLine();
    if (find.focus_field) {
        find.focus_field = false;
        ImGui::SetKeyboardFocusHere();
    }
    ImGui::SetNextItemWidth(-1.0f);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::InputText("##journal_recherche", &find.query);
    gui.state.journal_find_focused = ImGui::IsItemActive();
    A11yNode field = a11y_node(a11y_id("journal_recherche"), a11y_id("journal_fenetre"), A11yRole::TextInput,
                               "Rechercher dans le journal");
    field.value = find.query;
    field.focused = gui.state.journal_find_focused;
    const std::size_t length = char_count(find.query);
    field.caret = A11yCaret{length, length};
    field.bounds = {at.x, at.y, ImGui::GetItemRectSize().x, ImGui::GetItemRectSize().y};
    gui.tree.add(std::move(field));
    if (find.place_caret && find.found_line) {
        find.place_caret = false;
        const std::size_t offset = line_start(*app.journal_window_text, *find.found_line);
        gui.state.journal_caret = A11yCaret{offset, offset};
        gui.state.journal_caret_to = offset;
    }
}

}  // namespace

void draw_journal_window(ClientApp& app, FramePlan& plan, GuiFrame& gui) {
    const float margin = 24.0f;
    ImGui::SetNextWindowPos(ImVec2(margin, margin));
    ImGui::SetNextWindowSize(ImVec2(std::max(plan.width - 2 * margin, 1.0f), std::max(plan.height - 2 * margin, 1.0f)));
    if (app.journal_window_opening || app.journal_focus_back) ImGui::SetNextWindowFocus();
    ImGui::Begin(kJournalWindowTitle, nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
    // The group comes first: the find field sits in it.
    const auto group_id = a11y_id("journal_fenetre");
    gui.tree.add(a11y_node(group_id, a11y_id("window"), A11yRole::Group, kJournalWindowTitle));
    draw_find_field(app, gui);
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    ImGui::BeginChild("##journal_defilement", ImVec2(std::max(avail.x, 64.0f), std::max(avail.y, 64.0f)));
    const bool stick = at_bottom();
    std::string& text = *app.journal_window_text;
    const bool opened_now = app.journal_window_opening;
    const ImGuiID id = ImGui::GetID("##journal_texte");
    if (app.journal_window_opening) {
        app.journal_window_opening = false;
        gui.state.journal_caret_to_end = true;
        gui.state.journal_caret.reset();
        gui.state.journal_caret_to.reset();
        ImGui::SetKeyboardFocusHere();
    } else if (plan.focus_journal_text) {
        ImGui::SetKeyboardFocusHere();
        if (gui.state.journal_caret) gui.state.journal_caret_to = gui.state.journal_caret->offset;
    } else if (app.journal_focus_back) {
        // Back from the alarm's stop button: the caret stays where it was.
        app.journal_focus_back = false;
        ImGui::SetKeyboardFocusHere();
    }
    bool scroll_to_caret = false;
    if (ImGuiInputTextState* state = ImGui::GetInputTextState(id); state && ImGui::GetActiveID() == id) {
        if (gui.state.journal_caret_to_end) {
            state->Stb.cursor = state->Stb.select_start = state->Stb.select_end = state->CurLenW;
            state->CursorFollow = true;
            gui.state.journal_caret_to_end = false;
        } else if (gui.state.journal_caret_to) {
            const int c = std::min(static_cast<int>(*gui.state.journal_caret_to), state->CurLenW);
            state->Stb.cursor = state->Stb.select_start = state->Stb.select_end = c;
            state->CursorFollow = true;
            gui.state.journal_caret_to.reset();
            scroll_to_caret = true;
        }
        if (!plan.word_moves.empty()) apply_word_moves(*state, text, plan.word_moves);
    }
    const auto field_id = a11y_id("journal_texte");
    const auto& rows = gui.state.journal_rows.rows(field_id, "journal_rangee", text);
    {
        ScopedFont font(gui.fonts, FontFamily::Monospace, app.font_size);
        const ImVec2 pad = ImGui::GetStyle().FramePadding;
        const float line_h = ImGui::GetTextLineHeight();
        // The field keeps one line per entry for the screen reader; the eye
        // gets each line wrapped at the field's width.
        JournalField& shown = journal_field();
        const float field_w = ImGui::CalcItemSize(ImVec2(-1.0f, 0.0f), 0.0f, 0.0f).x;
        const WrappedField& wrapped = shown.rows(gui.fonts, text, app.font_size, field_w - 2 * pad.x, opened_now);
        const float height = static_cast<float>(std::max<std::size_t>(wrapped.rows(), 1)) * line_h + pad.y * 2 + line_h;
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        const ImVec2 text_origin(origin.x + pad.x, origin.y + pad.y);
        if (ImGuiInputTextState* state = ImGui::GetInputTextState(id); state && ImGui::GetActiveID() == id) {
            keep_arrow_up_from_text_end(*state);
        }
        {
            const JournalField::Ink ink(shown);
            ImGui::InputTextMultiline("##journal_texte", text.data(), text.size() + 1, ImVec2(field_w, height),
                                      ImGuiInputTextFlags_ReadOnly | ImGuiInputTextFlags_NoHorizontalScroll);
        }
        gui.state.journal_text_focused = ImGui::IsItemActive();
        const ImVec2 frame_max(origin.x + ImGui::GetItemRectSize().x, origin.y + height);
        ImGuiInputTextState* active = ImGui::GetInputTextState(id);
        if (ImGui::GetActiveID() != id) active = nullptr;
        shown.place_mouse(active, gui.fonts, text_origin);
        shown.paint(gui.fonts, active, origin, frame_max, text_origin);
        // Until the caret is placed at the end, the end is where it will be.
        std::optional<A11yCaret> live;
        if (active && !gui.state.journal_caret_to_end) {
            live = a11y_caret_from_edit(active->Stb.cursor, active->Stb.select_start, active->Stb.select_end);
        }
        gui.state.journal_caret = a11y_field_caret(live, gui.state.journal_caret, false, gui.state.journal_rows.characters());
        // A caret moved by the keys or a drag brings its row into sight.
        const auto caret_offset = gui.state.journal_caret ? std::optional(gui.state.journal_caret->offset) : std::nullopt;
        if (shown.caret_moved(caret_offset)) {
            const float top = text_origin.y + line_h * static_cast<float>(wrapped.row_of(*caret_offset));
            scroll_band_into_view(top, top + line_h);
            scroll_to_caret = true;
        }
        // The window's title tells how to leave it: the field sits in a
        // group named after it (above), which a screen reader says on entering.
        if (app.journal_find) {
            gui.state.journal_caret_line =
                gui.state.journal_caret ? std::optional(caret_line(text,
                                                                   gui.state.journal_caret->offset))
                                        : std::nullopt;
            // While the field has the keyboard the text scrolls to the line found.
            if (gui.state.journal_caret_to && gui.state.journal_caret_line) {
                ImGui::SetScrollY(line_h * static_cast<float>(wrapped.line_rows(*gui.state.journal_caret_line).first));
                scroll_to_caret = true;
            }
        } else {
            gui.state.journal_caret_line.reset();
        }
        // The screen reader reads the field row by row, with the jumps' words.
        A11yNode field = a11y_node(field_id, group_id, A11yRole::MultilineText, "Journal des messages");
        field.value = gui.state.journal_rows.text();
        field.read_only = true;
        field.focused = gui.state.journal_text_focused;
        field.caret = gui.state.journal_caret;
        field.style_runs = app.journal_window_styles;
        field.bounds = {origin.x, origin.y, ImGui::GetItemRectSize().x, height};
        gui.tree.add(std::move(field));
        // Each line's node covers the rows it wraps onto.
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const auto [first, end] = wrapped.line_rows(index);
            A11yNode row = rows[index];
            row.bounds = {origin.x, text_origin.y + line_h * static_cast<float>(first), ImGui::GetItemRectSize().x,
                          line_h * static_cast<float>(std::max<std::size_t>(end - first, 1))};
            gui.tree.add(std::move(row));
        }
    }
    if ((stick && !scroll_to_caret) || gui.state.journal_caret_to_end) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
    ImGui::End();
    const bool caret_waits = gui.state.journal_caret_to && (plan.focus_journal_text || gui.state.journal_text_focused);
    if ((gui.state.journal_caret_to_end || caret_waits) && app.platform.shell) {
        app.platform.shell->request_repaint();
    }
}

void draw_journal_view(ClientApp& app, FramePlan& plan, GuiFrame& gui) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::BeginChild("##journal", ImVec2(0, 0), false);
    const bool stick = at_bottom();
    const float sw = space_width(gui.fonts, app.font_size);
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    app.text_columns = text_columns_for(avail.x, sw);
    if (!app.journal_window_text) journal_field().release();

    // The window has one journal view; what it made of each entry stays
    // until the entry leaves the journal.
    static JournalLayoutCache layouts;
    layouts.follow(app.journal);

    JournalMargins margins;
    if (plan.panels.mode == ScreenMode::Centered) {
        ImFont* mono = gui.fonts.pick(FontFamily::Monospace, app.font_size);
        const float row_h = mono ? app.font_size : 0.0f;
        std::vector<LineMeasure> measures;
        measures.reserve(app.journal.size());
        for (std::size_t i = 0; i < app.journal.size(); ++i) measures.push_back(layouts.measure(i));
        margins = centered_margins(measures, avail.x, avail.y, sw, row_h);
    }
    if (margins.top > 0) ImGui::Dummy(ImVec2(0, margins.top));
    const float column = std::max(1.0f, avail.x - margins.left);
    const auto style = markup_style(app);
    // Laid out again only when the width, the theme or the fonts change.
    const LayoutKey key{column, 15.0f, style, gui.fonts.base_size};
    const FontAdvances advances(gui.fonts);
    bool animating = false;
    for (std::size_t i = 0; i < app.journal.size(); ++i) {
        const Entry& entry = app.journal[i];
        if (i > 0) ImGui::Dummy(ImVec2(0, kEntrySpacing));
        if (margins.left > 0) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + margins.left);
        if (const auto* anim = std::get_if<AnimEntry>(&entry)) {
            // The block takes the column left of the margin.
            if (draw_anim_entry(app, gui, *anim, layouts.anim_kept(i), plan.now)) animating = true;
            continue;
        }
        const auto make_job = [&](LayoutJob& job) {
            fill_layout_job_from_texts(style, std::get<TextEntry>(entry).text, job);
        };
        const auto& laid = layouts.layout(i, key, make_job, advances);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImVec2 size = draw_text_layout(gui.fonts, laid.job, laid.layout);
        // Each entry is a text of the tree; the journal window (F6) is where
        // the keyboard reads them line by line.
        A11yNode node = a11y_node(a11y_id("journal_entree", layouts.serial(i)), a11y_id("window"), A11yRole::Label,
                                  layouts.plain_text(i));
        node.bounds = {at.x, at.y, size.x, size.y};
        gui.tree.add(std::move(node));
    }
    if (stick) ImGui::SetScrollHereY(1.0f);
    // Playing blocks in sight ask for the next frame at the display's pace.
    if (animating && app.platform.shell) app.platform.shell->request_next_frame();
    ImGui::EndChild();
    ImGui::PopStyleVar();
}

}  // namespace orlune
