// The alarm banner: a pulsing overlay over the window's top quarter, its
// messages newest first and the one button that stops them.
#include <algorithm>
#include <limits>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/alarm/alarm_banner.h"
#include "app/alarm/alarm_banner_gui.h"
#include "app/client_app.h"
#include "app/gui/layout_job_gui.h"
#include "app/model/frame_plan.h"
#include "common/text_excerpt.h"

namespace orlune {
namespace {

// More than the banner could ever show of one alarm.
constexpr std::size_t kBannerText = 4096;

constexpr ImGuiWindowFlags kOverlayFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                           ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                                           ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoFocusOnAppearing;

ImVec2 draw_ink_label(const GuiFonts& fonts, const std::string& text, float size, float wrap) {
    LayoutJob job;
    job.runs.push_back(TextRun{text, FontFamily::Proportional, size, kAlarmInk, std::nullopt, false, std::nullopt});
    job.wrap_width = std::max(wrap, 1.0f);
    return draw_layout_job(fonts, job);
}

}  // namespace

bool draw_alarm_banner(ClientApp& app, const FramePlan& plan, GuiFrame& gui) {
    const float fs = app.font_size;
    const AlarmBannerSize size = alarm_banner_size(plan.width, plan.height);
    // The screen-reader theme keeps it still, at its brightest.
    const Color fill = alarm_drawn_fill(app.screen_reader ? 1.0f : alarm_pulse_shown(plan.now));
    const std::uint64_t banner_id = a11y_id("alarme");
    const std::uint64_t stop_id = a11y_id("alarme_arret");

    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(size.width, size.height));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, to_imvec4(fill));
    ImGui::PushStyleColor(ImGuiCol_Border, to_imvec4(kAlarmInk));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, kAlarmBorder);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kAlarmMargin, kAlarmMargin));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin("##alarme", nullptr, kOverlayFlags);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    // Above every panel and floating window, whichever had the focus.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const std::string title = alarm_title(app.alarms);
    const std::string shown_title(utf8_prefix(title, kBannerText));
    draw_ink_label(gui.fonts, shown_title, 1.4f * fs, size.content_width);

    A11yNode banner = a11y_node(banner_id, a11y_id("window"), A11yRole::Group, shown_title);
    banner.bounds = {0, 0, size.width, size.height};
    gui.tree.add(std::move(banner));

    const float button_height = std::max(2.2f * fs, fs * 1.2f + 8.0f);
    const float used = ImGui::GetCursorScreenPos().y - origin.y;
    const float list_height =
        alarm_messages_area(size.content_height - used, fs, button_height, ImGui::GetStyle().ItemSpacing.y);
    ImGui::BeginChild("##messages", ImVec2(size.content_width, list_height), false);
    // Redrawn every 50 ms: only the messages in sight are laid out, each at
    // most a screenful; the others keep a line's room until scrolled to.
    const float seen_until = ImGui::GetScrollY() + ImGui::GetWindowHeight();
    std::size_t shown = 0;
    for (auto it = app.alarms.rbegin(); it != app.alarms.rend() && ImGui::GetCursorPosY() <= seen_until; ++it) {
        const std::string message(utf8_prefix(it->second, kBannerText));
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImVec2 extent = draw_ink_label(gui.fonts, message, 1.8f * fs, ImGui::GetContentRegionAvail().x);
        A11yNode node = a11y_node(a11y_id("alarme_message", shown), banner_id, A11yRole::Label, message);
        node.bounds = {at.x, at.y, extent.x, extent.y};
        gui.tree.add(std::move(node));
        ++shown;
    }
    if (shown < app.alarms.size()) {
        ImGui::Dummy(ImVec2(1.0f, static_cast<float>(app.alarms.size() - shown) * fs * 1.8f));
    }
    ImGui::EndChild();

    // The button sits at the bottom of the banner, where a hand finds it.
    const float bottom = origin.y + size.content_height;
    ImGui::SetCursorScreenPos(ImVec2(origin.x, std::max(ImGui::GetCursorScreenPos().y, bottom - button_height)));
    bool pressed = false;
    {
        ScopedFont font(gui.fonts, FontFamily::Proportional, 1.2f * fs);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6.0f);
        ImGui::PushStyleColor(ImGuiCol_Button, to_imvec4(kAlarmInk));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, to_imvec4(Color{70, 40, 10, 255}));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, to_imvec4(Color{100, 55, 15, 255}));
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 1));
        ImGui::PushStyleColor(ImGuiCol_NavHighlight, ImVec4(1, 1, 1, 1));
        pressed = ImGui::Button(kAlarmStopLabel, ImVec2(0, button_height));
        ImGui::PopStyleColor(5);
        ImGui::PopStyleVar();
    }
    const ImGuiID button = ImGui::GetItemID();
    const bool had_focus = gui.state.alarm_stop_focused;
    // Held from Escape until pressed, Escape again, or a click elsewhere.
    bool focused = had_focus && ImGui::IsItemFocused();
    if (plan.alarm_escape && !had_focus) {
        // The keyboard comes here: the input line lets go of it.
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        if (ImGui::GetActiveID() != 0) ImGui::ClearActiveID();
        ImGui::SetFocusID(button, window);
        ImGui::FocusWindow(window);
        GImGui->NavDisableHighlight = false;
        focused = true;
    } else if (plan.alarm_escape) {
        // Left: the frame's keys gave the keyboard back where it came from.
        focused = false;
    }
    // Space presses a focused button in the toolkit; Enter is the frame's
    // (ClientApp::alarm_keys), but for an Enter in Escape's own frame.
    if (focused && plan.enter) pressed = true;

    A11yNode stop = a11y_node(stop_id, banner_id, A11yRole::Button, kAlarmStopLabel);
    stop.bounds = {ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y, ImGui::GetItemRectSize().x,
                   ImGui::GetItemRectSize().y};
    stop.focused = focused;
    gui.tree.add(std::move(stop));
    ImGui::End();

    gui.state.alarm_stop_focused = focused && !pressed;
    // The keyboard goes back where it was once the alarms are stopped.
    if (pressed && (focused || had_focus) && app.give_back_alarm_keyboard()) gui.state.focus_input = true;
    return pressed;
}

}  // namespace orlune
