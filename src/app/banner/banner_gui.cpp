// The top bar: logo, tagline, world facts, disconnect button and clocks.
// Everything is placed from measured sizes (banner_layout.h), so the panel
// knows its height before it is drawn.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/banner/banner_facts.h"
#include "app/banner/banner_gui.h"
#include "app/banner/banner_layout.h"
#include "app/banner/logo_strokes.h"
#include "app/client_app.h"
#include "app/gui/layout_job_gui.h"
#include "app/model/contrast.h"
#include "app/model/frame_plan.h"
#include "app/model/theme_palette.h"
#include "common/text.h"

namespace orlune {
namespace {

// A fixed dark fill, the same on every theme, for the disconnect button.
constexpr Color kButtonFill{16, 20, 19, 255};

// The logo's rows touch, so its strokes run on from row to row.
constexpr float kLogoRowSpacing = 0.0f;

// Measuring and painting both go through the same single-run job, so a measured size matches what
// is painted.
LayoutJob one_run(std::string text, FontFamily family, float size, Color color) {
    LayoutJob job;
    job.runs.push_back(TextRun{std::move(text), family, size, color, std::nullopt, false, std::nullopt});
    return job;
}

ImVec2 measure(const GuiFonts& fonts, const std::string& text, FontFamily family, float size) {
    // Colour does not affect size, so a default colour is measured.
    return measure_layout_job(fonts, one_run(text, family, size, Color{}));
}

// Every piece's place, relative to the panel's left edge and content top.
struct BannerPieces {
    ScreenMode mode = ScreenMode::Welcome;
    float e = 1.0f;
    float fs = 15.0f;
    float width = 0.0f;  // the panel's
    bool narrow = false;
    bool expanded = true;
    float logo_size = 0.0f;
    ImVec2 logo_rows[3];
    float logo_top[3] = {0, 0, 0};
    float tagline_top = 0.0f;
    ImVec2 tagline;
    float title_top = 0.0f;
    ImVec2 title;
    std::vector<std::string> fact_lines;
    float fact_width = 0.0f;
    float fact_line_height = 0.0f;
    std::optional<FactsColumn> column;
    float facts_under_top = 0.0f;
    HeaderLine header;
    float height = 0.0f;  // of the content
};

// Places every piece without drawing, so banner_height and draw_banner get the same numbers from
// the same inputs.
BannerPieces plan_banner(const ClientApp& app, const PanelPlan& panels, const GuiFonts& fonts, float width) {
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    BannerPieces p;
    p.mode = panels.mode;
    p.e = panels.e;
    p.fs = app.font_size;
    p.width = width;
    const float fs = p.fs;
    const float row_fs = measure(fonts, kNarrowTitle, FontFamily::Monospace, fs).y;
    // The one-row narrow bar is used only off the welcome screen in compact mode. Its height is
    // the taller of the 1.5·fs button and the title row.
    p.narrow = p.mode != ScreenMode::Welcome && app.compact;
    if (p.narrow) {
        p.height = std::max(1.5f * fs, row_fs);
        return p;
    }
    // The logo is drawn only while e is above kExpandedFrom. Otherwise a one-line title stands in
    // for it.
    p.expanded = p.e > kExpandedFrom;
    float w100 = 0.0f;
    // The widest logo row is measured at size 100 as a reference width for logo_size.
    for (auto row : kLogoRows) w100 = std::max(w100, measure(fonts, std::string(row), FontFamily::Monospace, 100.0f).x);
    p.logo_size = logo_size(p.e, fs, width, w100);
    float logo_width = 0.0f;
    for (std::size_t i = 0; i < kLogoRows.size(); ++i) {
        p.logo_rows[i] = measure(fonts, std::string(kLogoRows[i]), FontFamily::Monospace, p.logo_size);
        logo_width = std::max(logo_width, p.logo_rows[i].x);
    }
    const float logo_row_height = p.logo_rows[0].y;

    // In Full mode the fact list stays empty.
    if (p.mode != ScreenMode::Full) {
        for (const auto& fact : banner_facts(app.world_facts)) p.fact_lines.push_back(fact_line(fact));
    }
    for (const auto& line : p.fact_lines) {
        const ImVec2 size = measure(fonts, line, FontFamily::Monospace, 0.85f * fs);
        p.fact_width = std::max(p.fact_width, size.x);
        // All fact lines use one font and size, so the last measured height holds for every line.
        p.fact_line_height = size.y;
    }
    FactsColumnInput column;
    column.panel_left = 0.0f;
    column.panel_right = width;
    column.top = 0.0f;
    column.e = p.e;
    column.fs = fs;
    column.item_spacing_y = kLogoRowSpacing;
    column.logo_row_width = logo_width;
    column.logo_row_height = logo_row_height;
    column.fact_width = p.fact_width;
    column.fact_line_height = p.fact_line_height;
    column.facts = p.fact_lines.size();
    // When this gives no column, the facts are stacked under the title instead (see below).
    p.column = plan_facts_column(column);

    // The header line is sized from the logo row when expanded, else from the title row.
    p.header = header_line(p.mode, p.e, fs, p.expanded ? logo_row_height : row_fs);
    float y = round_to_32nd(p.header.margin);
    if (p.expanded) {
        for (int i = 0; i < 3; ++i) {
            p.logo_top[i] = y;
            // The logo rows touch (spacing 0). Item spacing follows only the last row.
            y += logo_row_height + (i < 2 ? kLogoRowSpacing : spacing);
        }
        if (p.mode == ScreenMode::Welcome) {
            y += round_to_32nd(6.0f * p.e);
            p.tagline = measure(fonts, kBannerTagline, FontFamily::Monospace, fs);
            p.tagline_top = y;
            y += p.tagline.y + spacing;
        }
    } else {
        p.title = measure(fonts, kCollapsedTitle, FontFamily::Monospace, fs);
        p.title_top = y;
        y += p.title.y + spacing;
    }
    // Facts go under the title only when there is no side column and there is at least one fact.
    if (!p.fact_lines.empty() && !p.column) {
        y += 2.0f;
        p.facts_under_top = y;
        y += static_cast<float>(p.fact_lines.size()) * p.fact_line_height + spacing;
    }
    y += round_to_32nd(4.0f * p.e);
    // The trailing item spacing is not part of the content.
    float height = y - spacing;
    if (p.column) {
        // The side column can reach lower than the centred stack, so the height covers both.
        height = std::max(height, p.column->first_top + static_cast<float>(p.fact_lines.size()) * p.column->line_step);
    }
    // Off the welcome screen, this leaves room for the 1.5·fs button centred on the header line.
    if (p.mode != ScreenMode::Welcome) height = std::max(height, p.header.centre + 0.75f * fs);
    // The height is at least 1, even when the content computes to nothing.
    p.height = std::max(height, 1.0f);
    return p;
}

void paint(ImDrawList* dl, const GuiFonts& fonts, const std::string& text, FontFamily family, float size, Color color,
           ImVec2 at) {
    paint_layout_job(dl, fonts, one_run(text, family, size, color), at);
}

void add_label(GuiFrame& gui, std::string_view name, std::uint64_t index, const std::string& text, ImVec2 at,
               ImVec2 size) {
    A11yNode node = a11y_node(a11y_id(name, index), a11y_id("bandeau"), A11yRole::Label, text);
    node.bounds = {at.x, at.y, size.x, size.y};
    gui.tree.add(std::move(node));
}

// The outlined button of the top bar; true when clicked or activated.
bool disconnect_button(const ClientApp& app, GuiFrame& gui, ImVec2 min, ImVec2 max) {
    const float fs = app.font_size;
    ImGui::SetCursorScreenPos(min);
    // The invisible button takes the clicks and the focus. Everything seen is drawn by hand over
    // its rectangle.
    const bool pressed = ImGui::InvisibleButton("##deconnexion", ImVec2(max.x - min.x, max.y - min.y));
    const Color accent = accent_color(app.background_color);
    const ThemePalette& palette = theme_palette_for(app.background_color, app.foreground_color);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(min, max, to_imu32(kButtonFill), 5.0f);
    dl->AddRect(min, max, to_imu32(darken(accent, 0.45f)), 5.0f, 0, 1.0f);
    // Hovering lays a faint white wash over the fill.
    if (ImGui::IsItemHovered()) dl->AddRectFilled(min, max, IM_COL32(255, 255, 255, 18), 5.0f);
    const ImVec2 text = measure(gui.fonts, kDisconnectText, FontFamily::Monospace, 0.85f * fs);
    paint(dl, gui.fonts, kDisconnectText, FontFamily::Monospace, 0.85f * fs,
          palette.banner_button_text,
          ImVec2(min.x + (max.x - min.x - text.x) / 2, min.y + (max.y - min.y - text.y) / 2));
    A11yNode node = a11y_node(a11y_id("deconnexion"), a11y_id("bandeau"), A11yRole::Button, "Déconnexion");
    node.bounds = {min.x, min.y, max.x - min.x, max.y - min.y};
    // The node's focus flag follows the invisible button's keyboard focus.
    node.focused = ImGui::IsItemFocused();
    gui.tree.add(std::move(node));
    return pressed;
}

}  // namespace

// Gives the height before any drawing, so the panel can be sized first.
float banner_height(const ClientApp& app, const PanelPlan& panels, const GuiFonts& fonts, float width) {
    return plan_banner(app, panels, fonts, width).height;
}

bool draw_banner(ClientApp& app, const PanelPlan& panels, GuiFrame& gui) {
    // Asked every frame: the clock turns on the minute with no input.
    const std::optional<LocalTime> clock = app.banner_clock();

    const ImVec2 win = ImGui::GetWindowPos();
    const float width = ImGui::GetWindowWidth();
    const float top = ImGui::GetCursorScreenPos().y;
    // Computed with the same inputs as banner_height, so the drawn content fills exactly the
    // height that was reserved.
    const BannerPieces p = plan_banner(app, panels, gui.fonts, width);
    const float fs = p.fs;
    const ThemePalette& palette = theme_palette_for(app.background_color, app.foreground_color);
    const Color accent = palette.accent;
    ImDrawList* dl = ImGui::GetWindowDrawList();

    // The group node is the parent of every label and of the button added below, through the id
    // "bandeau".
    A11yNode group = a11y_node(a11y_id("bandeau"), a11y_id("window"), A11yRole::Group, "Bandeau d'Orlune");
    group.bounds = {win.x, win.y, width, p.height};
    gui.tree.add(std::move(group));

    bool clicked = false;
    if (p.narrow) {
        const ImVec2 min(win.x + 8.0f, top);
        // In the narrow bar the button sits at the left, 8 px in. The title follows after one item
        // spacing, centred in the button's 1.5·fs height.
        clicked = disconnect_button(app, gui, min, ImVec2(min.x + 8.5f * fs, min.y + 1.5f * fs));
        const ImVec2 title = measure(gui.fonts, kNarrowTitle, FontFamily::Monospace, fs);
        const ImVec2 at(min.x + 8.5f * fs + ImGui::GetStyle().ItemSpacing.x, top + (1.5f * fs - title.y) / 2);
        paint(dl, gui.fonts, kNarrowTitle, FontFamily::Monospace, fs, accent, at);
        add_label(gui, "bandeau_titre", 0, "Orlune", at, title);
        // Draw-list painting does not move the layout cursor. Going back to the top and adding a
        // dummy of the planned height advances the window past the banner.
        ImGui::SetCursorScreenPos(ImVec2(win.x, top));
        ImGui::Dummy(ImVec2(1.0f, p.height));
        return clicked;
    }

    // Gives the left edge that centres an item of the given width in the panel.
    auto centred = [&](float item_width) { return win.x + (width - item_width) / 2; };
    if (p.expanded) {
        // The logo fades in with e.
        const Color logo = with_alpha(accent, p.e);
        // Drawn as strokes in the font's cells, so every letter shares one
        // top and one bottom.
        const float cell_w = p.logo_rows[0].x / static_cast<float>(char_count(kLogoRows[0]));
        for (const StrokeRect& r : logo_strokes(kLogoRows, centred(p.logo_rows[0].x), top + p.logo_top[0], cell_w,
                                                p.logo_rows[0].y, logo_stroke_width(p.logo_size))) {
            dl->AddRectFilled(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), to_imu32(logo));
        }
        // The block letters mean nothing read aloud: the name stands for them.
        add_label(gui, "bandeau_titre", 0, "Orlune",
                  ImVec2(centred(p.logo_rows[0].x), top + p.logo_top[0]),
                  ImVec2(p.logo_rows[0].x, p.logo_top[2] + p.logo_rows[2].y - p.logo_top[0]));
        if (p.mode == ScreenMode::Welcome) {
            const ImVec2 at(centred(p.tagline.x), top + p.tagline_top);
            // The tagline's own alpha is scaled by e, so it fades with the logo.
            paint(dl, gui.fonts, kBannerTagline, FontFamily::Monospace, fs, with_alpha(palette.tagline, palette.tagline.a / 255.0f * p.e), at);
            add_label(gui, "bandeau_devise", 0, kBannerTagline, at, p.tagline);
        }
    } else {
        const ImVec2 at(centred(p.title.x), top + p.title_top);
        paint(dl, gui.fonts, kCollapsedTitle, FontFamily::Monospace, fs, accent, at);
        add_label(gui, "bandeau_titre", 0, kCollapsedTitle, at, p.title);
    }

    const float fact_size = 0.85f * fs;
    if (p.column) {
        // Column facts fade with e, like the logo.
        const Color color = with_alpha(accent, p.e);
        for (std::size_t i = 0; i < p.fact_lines.size(); ++i) {
            const ImVec2 at(win.x + p.column->x, top + p.column->first_top + static_cast<float>(i) * p.column->line_step);
            paint(dl, gui.fonts, p.fact_lines[i], FontFamily::Monospace, fact_size, color, at);
            add_label(gui, "bandeau_fait", i, p.fact_lines[i], at, ImVec2(p.fact_width, p.fact_line_height));
        }
    } else if (!p.fact_lines.empty()) {
        // One block, centred as a whole, its lines left-aligned.
        const float indent = std::max(0.0f, (width - p.fact_width) / 2);
        for (std::size_t i = 0; i < p.fact_lines.size(); ++i) {
            const ImVec2 at(win.x + indent, top + p.facts_under_top + static_cast<float>(i) * p.fact_line_height);
            paint(dl, gui.fonts, p.fact_lines[i], FontFamily::Monospace, fact_size, accent, at);
            add_label(gui, "bandeau_fait", i, p.fact_lines[i], at, ImVec2(p.fact_width, p.fact_line_height));
        }
    }

    // The disconnect button and the clocks share one centre line, the header's.
    const float y = top + p.header.centre;
    if (p.mode != ScreenMode::Welcome) {
        // The button is 8.5·fs wide and 1.5·fs tall, centred on the header line, and 8 px from the
        // left edge.
        clicked = disconnect_button(app, gui, ImVec2(win.x + 8.0f, y - 0.75f * fs),
                                    ImVec2(win.x + 8.0f + 8.5f * fs, y + 0.75f * fs));
    }
    // The clocks are drawn only in Full mode and only when the platform gave a local time.
    if (p.mode == ScreenMode::Full && clock) {
        const std::string local = local_clock_text(clock->hour, clock->minute);
        const ImVec2 local_size = measure(gui.fonts, local, FontFamily::Monospace, fs);
        // The local clock is right-aligned 8 px from the panel's right edge.
        const float local_left = win.x + width - 8.0f - local_size.x;
        const ImVec2 local_at(local_left, y - local_size.y / 2);
        paint(dl, gui.fonts, local, FontFamily::Monospace, fs, palette.clock_text, local_at);
        // The spoken label uses only the first five characters of the clock text.
        add_label(gui, "bandeau_heure", 0, "Heure locale : " + local.substr(0, 5), local_at, local_size);
        if (app.world_facts && !app.world_facts->time.empty()) {
            const std::string& game = app.world_facts->time;
            const ImVec2 game_size = measure(gui.fonts, game, FontFamily::Monospace, fs);
            // The game time sits to the left of the local clock, with a gap of 3·fs.
            const float game_left = local_left - 3.0f * fs - game_size.x;
            const ImVec2 game_at(game_left, y - game_size.y / 2);
            paint(dl, gui.fonts, game, FontFamily::Monospace, fs, accent, game_at);
            add_label(gui, "bandeau_heure", 1, "Heure en jeu : " + game, game_at, game_size);
            // The icon is drawn only when day_phase_icon gives one. It sits half an fs left of the
            // game time, with its colour raised to the graphic contrast threshold against the
            // background.
            if (const auto icon = day_phase_icon(app.world_facts->cycle)) {
                std::string glyph;
                append_utf8(glyph, icon->codepoint);
                const ImVec2 icon_size = measure(gui.fonts, glyph, icon->family, fs);
                paint(dl, gui.fonts, glyph, icon->family, fs,
                      with_min_contrast(icon->color, app.background_color, kGraphicContrast),
                      ImVec2(game_left - 0.5f * fs - icon_size.x, y - icon_size.y / 2));
            }
        }
    }
    // As in the narrow bar, the cursor goes back to the top and a dummy reserves the planned
    // height.
    ImGui::SetCursorScreenPos(ImVec2(win.x, top));
    ImGui::Dummy(ImVec2(1.0f, p.height));
    return clicked;
}

}  // namespace orlune
