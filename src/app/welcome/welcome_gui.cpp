// The welcome screen: status, the one big button, introduction and legal notice.
#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/client_app.h"
#include "app/gui/gui_frame.h"
#include "app/gui/layout_job_gui.h"
#include "app/gui/whole_rows_clip.h"
#include "app/model/frame_plan.h"
#include "app/model/theme_palette.h"
#include "app/welcome/welcome_gui.h"
#include "app/welcome/welcome_text_assets.h"
#include "app/welcome/welcome_texts.h"
#include "common/text.h"

namespace orlune {
namespace {


float round_32nd(float v) { return std::round(v * 32.0f) / 32.0f; }

// Adds a vertical gap of h pixels as an empty item that moves the cursor down.
void space(float h) { ImGui::Dummy(ImVec2(0, h)); }

// Wraps a text in a job of one proportional run at the given size and colour, with the run's
// remaining fields at fixed values.
LayoutJob one_run(std::string text, float size, Color color) {
    LayoutJob job;
    job.runs.push_back(TextRun{std::move(text), FontFamily::Proportional, size, color, std::nullopt, false, std::nullopt});
    return job;
}

// A label centred in the available width.
ImVec2 centred_label(const GuiFonts& fonts, LayoutJob job) {
    // The text is measured at the width it will wrap to, and the cursor is moved right by half of
    // the space left over. With 600 available and a 200-wide text, the shift is 200. A text wider
    // than the space gets no shift and wraps from the left edge.
    const float avail = ImGui::GetContentRegionAvail().x;
    job.wrap_width = avail;
    const ImVec2 size = measure_layout_job(fonts, job);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (avail - size.x) / 2));
    return draw_layout_job(fonts, job);
}

}  // namespace

// Draws from top to bottom. The vertical span of each row is added to rows, which is applied once
// at the end. Each visible item is also added to gui.tree as an accessibility node with its screen
// bounds.
void draw_welcome(ClientApp& app, FramePlan& plan, GuiFrame& gui) {
    const float fs = app.font_size;
    const ThemePalette& palette = theme_palette_for(app.background_color, app.foreground_color);
    const Color accent = palette.welcome_button_text;
    const Color fill = palette.welcome_button_fill;
    // The screen scrolls when the window is short: no row shows cut.
    WholeRowsClip rows;
    space(18);

    const StatusLine status = welcome_status_line(app, plan.now);
    // The error colour is the default, so StatusTone::Error needs no test of its own.
    Color status_color = palette.error;
    if (status.tone == StatusTone::Connecting) status_color = palette.connecting;
    if (status.tone == StatusTone::Online) status_color = palette.online;
    // The position is read before drawing because drawing moves the cursor, and the node's bounds
    // need the top-left corner.
    const ImVec2 status_at = ImGui::GetCursorScreenPos();
    const ImVec2 status_size = centred_label(gui.fonts, one_run(status.text, fs, status_color));
    rows.add(status_at.y, status_at.y + status_size.y);
    A11yNode status_node = a11y_node(a11y_id("accueil_etat"), a11y_id("window"), A11yRole::Label, status.text);
    status_node.bounds = {status_at.x, status_at.y, status_size.x, status_size.y};
    gui.tree.add(std::move(status_node));
    space(22);

    const std::string label = welcome_button_text(app.conn_state);
    bool activated = false;
    {
        // The font is restored when this scope closes. The style pushes here must match the pops
        // below: two variables and five colours.
        ScopedFont font(gui.fonts, FontFamily::Proportional, fs * 1.5f);
        ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(accent));
        ImGui::PushStyleColor(ImGuiCol_Button, to_imvec4(fill));
        // Hovered and pressed fills are the fill blended 15% and 30% of the way toward the accent.
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, to_imvec4(lerp_color(fill, accent, 0.15f)));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, to_imvec4(lerp_color(fill, accent, 0.3f)));
        ImGui::PushStyleColor(ImGuiCol_Border, to_imvec4(accent));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 8.0f);
        const ImVec2 text = ImGui::CalcTextSize(label.c_str());
        // The width fits the label plus frame padding on both sides. The height is at least three
        // font sizes: with fs 16 the button is 48 high even for a shorter text.
        const ImVec2 size(text.x + ImGui::GetStyle().FramePadding.x * 2, std::max(3.0f * fs, text.y));
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (ImGui::GetContentRegionAvail().x - size.x) / 2));
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // The "###entrer" suffix keeps ImGui's id the same when the label switches between its
        // online and offline texts.
        activated = ImGui::Button((label + "###entrer").c_str(), size);
        const std::uint64_t button_id = a11y_id("accueil_bouton");
        if (!app.welcome_focused) {
            // Once per visit, a keyboard user lands on the button.
            gui.state.ring.target = button_id;
            app.welcome_focused = true;
        }
        // The value returned by ring_button_stop, not the raw click, decides whether the button
        // counts as activated.
        activated = ring_button_stop(gui, plan, button_id, activated);
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor(5);
        // The label is trimmed for the spoken name because welcome_button_text pads it with
        // spaces.
        A11yNode button = a11y_node(button_id, a11y_id("window"), A11yRole::Button, std::string(trim(label)));
        button.focused = ring_has_focus(gui, button_id);
        button.bounds = {at.x, at.y, size.x, size.y};
        gui.tree.add(std::move(button));
    }
    // This runs after the button scope has popped its styles, so app state changes only once the
    // button is fully drawn.
    if (activated) app.welcome_activate(plan.now);

    if (app.refused_notice) {
        space(6);
        LayoutJob job = one_run(*app.refused_notice, fs, Color{255, 255, 255, 255});
        // The colour is taken from ImGui's current text colour, with each 0–1 channel scaled to
        // 0–255 by truncation.
        job.runs[0].color = Color{static_cast<std::uint8_t>(ImGui::GetStyle().Colors[ImGuiCol_Text].x * 255),
                                  static_cast<std::uint8_t>(ImGui::GetStyle().Colors[ImGuiCol_Text].y * 255),
                                  static_cast<std::uint8_t>(ImGui::GetStyle().Colors[ImGuiCol_Text].z * 255), 255};
        job.wrap_width = ImGui::GetContentRegionAvail().x;
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImVec2 size = draw_layout_job(gui.fonts, job);
        // Records one row per font size of height. With fs 16 and a height of 48, rows start at 0,
        // 16 and 32. The 0.5 slack lets a height of 47.6 still count as three rows.
        for (float top = at.y; top + fs <= at.y + size.y + 0.5f; top += fs) rows.add(top, top + fs);
        A11yNode notice = a11y_node(a11y_id("accueil_refus"), a11y_id("window"), A11yRole::Label, *app.refused_notice);
        notice.bounds = {at.x, at.y, size.x, size.y};
        gui.tree.add(std::move(notice));
    }
    space(22);

    const float avail = ImGui::GetContentRegionAvail().x;
    // The text column is 0.62 × 78 font sizes wide, capped at the available width minus 24. With
    // fs 16 that is 773.76, but a 600-wide window gives 576 and an indent of 12.
    const float column = std::min(fs * 0.62f * 78.0f, avail - 24.0f);
    const float indent = round_32nd(std::max(0.0f, (avail - column) / 2));
    // Each paragraph is one read-only text: read whole, or line by line and
    // word by word once the keyboard is in it.
    auto paragraphs = [&](std::string_view name, std::string_view text, float size, Color color, float gap) {
        std::size_t index = 0;
        std::string paragraph;
        auto flush = [&] {
            if (paragraph.empty()) return;
            if (index > 0) space(gap);
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent);
            // Passing &rows lets the read-only text record its own wrapped rows. The width is kept
            // at no less than 1 for very narrow windows.
            draw_read_only_text(gui,
                                {a11y_id(name, index++), {}, paragraph, size, color, std::max(column, 1.0f), &rows});
            paragraph.clear();
        };
        for (auto line : split_lines(text)) {
            if (trim(line).empty()) {
                flush();
                continue;
            }
            if (!paragraph.empty()) paragraph += '\n';
            paragraph += line;
        }
        // Draws a final paragraph that is not followed by a blank line.
        flush();
    };
    paragraphs("accueil_intro", welcome_texts().introduction, fs, palette.body, round_32nd(fs * 0.6f));
    space(round_32nd(fs));

    {
        const std::string toggle = app.legal_open ? "▾ Mentions légales" : "▸ Mentions légales";
        const std::uint64_t toggle_id = a11y_id("accueil_mentions");
        ScopedFont font(gui.fonts, FontFamily::Proportional, fs * 0.9f);
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent);
        ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(palette.legal_toggle));
        // The button fill is transparent and the hover and press tints are faint white, so the
        // toggle looks like text.
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(1, 1, 1, 0.05f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(1, 1, 1, 0.1f));
        // Zero padding makes the button box hug its text, so the toggle lines up with the indented
        // column.
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const bool clicked = ImGui::Button((toggle + "###mentions").c_str());
        if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        // The flipped value is used in the same frame, both for the node's expanded state and for
        // drawing the text below.
        if (ring_button_stop(gui, plan, toggle_id, clicked)) app.legal_open = !app.legal_open;
        A11yNode node = a11y_node(toggle_id, a11y_id("window"), A11yRole::Button, "Mentions légales");
        node.expanded = app.legal_open;
        node.focused = ring_has_focus(gui, toggle_id);
        // The item rectangle is still the toggle button's, because nothing else has been drawn
        // since.
        node.bounds = {at.x, at.y, ImGui::GetItemRectSize().x, ImGui::GetItemRectSize().y};
        gui.tree.add(std::move(node));
        rows.add(at.y, at.y + ImGui::GetItemRectSize().y);
        ImGui::PopStyleVar();
        ImGui::PopStyleColor(4);
    }
    if (app.legal_open) {
        space(round_32nd(fs * 0.4f));
        paragraphs("accueil_mentions_texte", welcome_texts().legal, fs * 0.85f,
                   palette.legal_text, round_32nd(fs * 0.5f));
    }
    space(24);
    // Applied only after every row has been added, so the scrolling can take the full list of rows
    // into account.
    rows.apply();
}

}  // namespace orlune
