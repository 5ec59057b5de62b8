// The news panel beside the welcome screen.
#include <algorithm>
#include <string>

#include <imgui.h>

#include "app/client_app.h"
#include "app/gui/gui_frame.h"
#include "app/gui/whole_rows_clip.h"
#include "app/gui/layout_job_gui.h"
#include "app/model/frame_plan.h"
#include "app/model/theme_palette.h"
#include "app/welcome/news_texts.h"
#include "app/welcome/welcome_gui.h"
#include "common/text.h"

namespace orlune {
namespace {

// A label and its node; `wrap` 0 keeps it on one line.
void label(GuiFrame& gui, std::string_view key, std::string text, float size, Color color, float wrap = 0.0f,
           WholeRowsClip* rows = nullptr) {
    LayoutJob job;
    job.runs.push_back(TextRun{text, FontFamily::Proportional, size, color, std::nullopt, false, std::nullopt});
    if (wrap > 0.0f) job.wrap_width = wrap;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // draw_layout_job returns the drawn size. Each full row of height size within it then goes to
    // rows, so the clip can stop on whole rows, with the half pixel absorbing rounding. A block 30
    // high at size 15 adds two rows.
    const ImVec2 drawn = draw_layout_job(gui.fonts, job);
    // One run: every row is `size` high.
    for (float top = at.y; rows && top + size <= at.y + drawn.y + 0.5f; top += size) rows->add(top, top + size);
    A11yNode node = a11y_node(a11y_id(key), a11y_id("window"), A11yRole::Label, std::move(text));
    // The bounds are screen coordinates taken before drawing, together with the drawn size.
    node.bounds = {at.x, at.y, drawn.x, drawn.y};
    gui.tree.add(std::move(node));
}

// A paging button: a Tab stop with its node, pressed by click, Space or Enter.
bool pager_button(GuiFrame& gui, const FramePlan& plan, const char* text, bool enabled) {
    // The id comes from the button's text, so each pager button keeps its own node and Tab stop
    // from frame to frame.
    const std::uint64_t id = a11y_id(std::string("nouvelles_") + text);
    ImGui::BeginDisabled(!enabled);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    bool pressed = ImGui::Button(text);
    // A button that cannot be used is no stop of the Tab order.
    if (enabled) pressed = ring_button_stop(gui, plan, id, pressed);
    ImGui::EndDisabled();
    A11yNode node = a11y_node(id, a11y_id("window"), A11yRole::Button, std::string(trim(text)));
    node.enabled = enabled;
    node.focused = ring_has_focus(gui, id);
    // GetItemRectSize reads the item drawn last, which here is the button.
    node.bounds = {at.x, at.y, ImGui::GetItemRectSize().x, ImGui::GetItemRectSize().y};
    gui.tree.add(std::move(node));
    return pressed;
}

Color default_text_color() {
    const ImVec4 c = ImGui::GetStyle().Colors[ImGuiCol_Text];
    // Style colours are floats from 0 to 1; each channel is scaled to 255 and truncated, so 0.5
    // gives 127.
    return Color{static_cast<std::uint8_t>(c.x * 255), static_cast<std::uint8_t>(c.y * 255),
                 static_cast<std::uint8_t>(c.z * 255), static_cast<std::uint8_t>(c.w * 255)};
}

}  // namespace

void draw_news(ClientApp& app, const FramePlan& plan, GuiFrame& gui) {
    const float fs = app.font_size;
    const ThemePalette& palette = theme_palette_for(app.background_color, app.foreground_color);
    const Color accent = palette.accent;
    // The pager is worked out again each frame from the page now held.
    const NewsPager pager = news_pager(app.news_offset, app.news.size(), app.news_total);
    ImGui::Dummy(ImVec2(0, 6));
    label(gui, "nouvelles_titre", "Journal de bord", fs * 1.1f, accent);
    if (pager.range) {
        ImGui::SameLine();
        label(gui, "nouvelles_plage", *pager.range, fs * 0.8f, palette.news_meta);
    }
    ImGui::Dummy(ImVec2(0, 4));
    if (pager.show_buttons) {
        std::optional<std::uint64_t> request;
        ScopedFont font(gui.fonts, FontFamily::Proportional, fs * 0.9f);
        // Only the first button pressed in a frame makes a request; later presses in that frame
        // are ignored.
        if (pager_button(gui, plan, " ‹ précédents ", pager.older_enabled)) request = pager.older_offset;
        ImGui::SameLine();
        if (pager_button(gui, plan, " suivants › ", pager.newer_enabled) && !request) request = pager.newer_offset;
        ImGui::SameLine();
        if (pager_button(gui, plan, " » ", pager.latest_enabled) && !request) request = 0;
        // IsItemHovered refers to the last button, and AllowWhenDisabled shows the tooltip even
        // while that button is greyed out.
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("Revenir aux plus récents");
        ImGui::Dummy(ImVec2(0, 4));
        // The page is asked for only after all buttons are drawn, so app.news stays the same for
        // the rest of the frame.
        if (request) app.ask_news_page(*request);
    }
    ImGui::Separator();
    ImGui::BeginChild("##articles");
    WholeRowsClip rows;
    const float wrap = ImGui::GetContentRegionAvail().x;
    for (std::size_t i = 0; i < app.news.size(); ++i) {
        const auto& article = app.news[i];
        // Keys use the article's index in the whole list, so an article keeps the same node ids on
        // whichever page shows it.
        const std::string key = "nouvelle_" + std::to_string(app.news_offset + i);
        ImGui::Dummy(ImVec2(0, 8));
        label(gui, key + "_date", news_header_text(article), fs * 0.85f, palette.news_meta, wrap, &rows);
        label(gui, key + "_titre", article.title, fs, accent, wrap, &rows);
        ImGui::Dummy(ImVec2(0, 2));
        // std::max keeps the wrap width positive when the child has no room left.
        draw_read_only_text(gui, {a11y_id(key + "_texte"), article.title, article.body, fs * 0.9f, default_text_color(),
                                  std::max(wrap, 1.0f), &rows});
        ImGui::Dummy(ImVec2(0, 8));
        ImGui::Separator();
    }
    // apply runs only once the rows of every article are known.
    rows.apply();
    ImGui::EndChild();
}

}  // namespace orlune
