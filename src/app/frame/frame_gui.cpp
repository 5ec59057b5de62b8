// The window's panels and floating windows, in the frame's fixed order.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/alarm/alarm_banner.h"
#include "app/alarm/alarm_banner_gui.h"
#include "app/banner/banner_gui.h"
#include "app/book/book_gui.h"
#include "app/client_app.h"
#include "app/commands/command_buttons_gui.h"
#include "app/frame/frame_gui.h"
#include "app/frame/screen_layout.h"
#include "app/gui/boxes_gui.h"
#include "app/gui/floating_window_gui.h"
#include "app/gui/gui_frame.h"
#include "app/gui/layout_job_gui.h"
#include "app/input/input_line_gui.h"
#include "app/journal/journal_gui.h"
#include "app/lists/status_lists_gui.h"
#include "app/map/map_gui.h"
#include "app/model/frame_plan.h"
#include "app/shell/window_shell.h"
#include "app/store/map_strip_height.h"
#include "app/welcome/welcome_gui.h"
#include "common/text.h"
#include "speech/native_speech.h"

namespace orlune {
namespace {

constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoFocusOnAppearing;

// The floating map's first size: the strip's square, out of the panel.
constexpr float kMapWindowFirstSize = 340.0f;
constexpr float kMapStripHandle = 6.0f;

struct Rect {
    float x0, y0, x1, y1;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

bool begin_panel(const char* id, Rect r, ImGuiWindowFlags extra = 0) {
    ImGui::SetNextWindowPos(ImVec2(r.x0, r.y0));
    ImGui::SetNextWindowSize(ImVec2(std::max(r.width(), 1.0f), std::max(r.height(), 1.0f)));
    // Each frame starts cleared to the panels' own background colour: filling
    // it again would paint the whole window twice, which a software renderer
    // pays pixel by pixel. (No background at all would lose the borders.)
    ImGui::SetNextWindowBgAlpha(0.0f);
    return ImGui::Begin(id, nullptr, kPanelFlags | extra);
}

void panel_separator_line(Rect r, bool horizontal_bottom) {
    // Under every window: the alarm banner covers it.
    auto* dl = ImGui::GetBackgroundDrawList();
    const ImU32 col = ImGui::GetColorU32(ImGuiCol_Separator);
    // Held to its own row of pixels, as the panels beside it hide the rest.
    if (horizontal_bottom) {
        dl->PushClipRect(ImVec2(r.x0, r.y1), ImVec2(r.x1, r.y1 + 1.0f));
        dl->AddLine(ImVec2(r.x0, r.y1 + 0.5f), ImVec2(r.x1, r.y1 + 0.5f), col);
        dl->PopClipRect();
    }
}

float top_bar_height(const ClientApp& app, const PanelPlan& panels, const GuiFonts& fonts, float width) {
    const float padding = ImGui::GetStyle().WindowPadding.y * 2;
    return std::max(20.0f, std::ceil(banner_height(app, panels, fonts, width) + padding));
}

float bottom_panel_height(const ClientApp& app, const FramePlan& plan, const GuiFonts& fonts, float width) {
    const auto& style = ImGui::GetStyle();
    const auto layout = input_line_layout(app, fonts, width - style.WindowPadding.x * 2);
    const bool buttons = app.compact && plan.panels.mode == ScreenMode::Full;
    const float inner = width - style.WindowPadding.x * 2;
    return std::ceil(input_line_height(app, layout, buttons ? mobile_buttons_height(app, fonts, inner) : 0.0f) +
                     style.WindowPadding.y * 2);
}

// The map strip at the bottom of the left panel; its top edge drags.
void draw_map_strip(ClientApp& app, GuiFrame& gui) {
    float& height = gui.state.map_strip_height;
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::InvisibleButton("##carte_poignee", ImVec2(std::max(width, 1.0f), kMapStripHandle));
    if (ImGui::IsItemActive()) height -= ImGui::GetIO().MouseDelta.y;
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
    const ImVec2 a = ImGui::GetItemRectMin();
    const ImVec2 b = ImGui::GetItemRectMax();
    const float mid = std::floor((a.y + b.y) / 2);
    ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x, mid), ImVec2(b.x, mid), ImGui::GetColorU32(ImGuiCol_Separator));
    ImGui::BeginChild("##carte", ImVec2(0, 0), false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    if (draw_map(app, gui)) app.map_floating = true;
    ImGui::EndChild();
}

void draw_left_panel(ClientApp& app, GuiFrame& gui, Rect r, bool map_strip) {
    if (begin_panel("##gauche", r, map_strip ? ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse : 0)) {
        // With the map, the lists keep what the strip leaves them.
        if (map_strip) {
            const float avail = ImGui::GetContentRegionAvail().y;
            const float spacing = ImGui::GetStyle().ItemSpacing.y;
            float& strip = gui.state.map_strip_height;
            strip = std::clamp(strip, kMapStripMinHeight,
                               std::max(kMapStripMinHeight, avail - kMapStripHandle - 2 * spacing));
            ImGui::BeginChild("##gauche_listes",
                              ImVec2(0, std::max(avail - strip - kMapStripHandle - 2 * spacing, 1.0f)));
        }
        draw_left_lists(app, gui);
        if (map_strip) {
            ImGui::EndChild();
            draw_map_strip(app, gui);
        }
    }
    ImGui::End();
}

void draw_right_panel(ClientApp& app, GuiFrame& gui, Rect r) {
    if (begin_panel("##droite", r, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
        draw_status_lists(app, gui);
    }
    ImGui::End();
}

}  // namespace

void draw_panels(ClientApp& app, FramePlan& plan, GuiFrame& gui) {
    {
        const auto& style = ImGui::GetStyle();
        const float chrome = 2 * style.WindowPadding.x + style.ScrollbarSize;
        fit_side_panels(plan.panels, plan.width,
                        journal_min_width(mono_space_width(gui.fonts, app.font_size), chrome));
    }
    const auto& p = plan.panels;
    A11yNode root = a11y_node(a11y_id("window"), std::nullopt, A11yRole::Window, "Orlune");
    root.bounds = {0, 0, plan.width, plan.height};
    gui.tree.add(std::move(root));
    gui.state.ring.begin_frame();
    // Alarms stopped before the panels: the stop button holds nothing.
    if (app.alarms.empty()) gui.state.alarm_stop_focused = false;

    // Step 6: the journal window floats above the panels laid out below.
    if (app.journal_window_text) draw_journal_window(app, plan, gui);

    Rect free{0, 0, plan.width, plan.height};
    if (p.top_bar) {
        Rect r{0, 0, plan.width, top_bar_height(app, p, gui.fonts, plan.width)};
        if (begin_panel("##haut", r, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
            if (draw_banner(app, p, gui)) plan.logout_requested = true;
        }
        ImGui::End();
        panel_separator_line(r, true);
        free.y0 = r.y1 + 1;
    }
    if (p.left_panel) {
        Rect r{free.x0, free.y0, free.x0 + p.left_width, free.y1};
        draw_left_panel(app, gui, r, p.map_strip);
        free.x0 = r.x1;
    }
    if (p.bottom_panel) {
        Rect r{free.x0, free.y1 - bottom_panel_height(app, plan, gui.fonts, free.width()), free.x1, free.y1};
        if (begin_panel("##bas", r, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
            // The narrow window's command buttons stand between the prompt
            // and the field.
            const InputLineLayout layout = draw_input_prompt(app, gui);
            if (app.compact && p.mode == ScreenMode::Full) {
                if (const auto action = draw_mobile_buttons(app, plan, gui)) {
                    app.apply_button_action(*action, plan);
                    // The Enter that pressed a button is spent: the line it filled
                    // takes the keyboard in this frame and must not send at once.
                    plan.enter = false;
                    if (plan.focus_input) gui.state.focus_input = true;
                }
            } else {
                gui.state.buttons_focused = false;
            }
            draw_input_field(app, plan, gui, layout);
        }
        ImGui::End();
        free.y1 = r.y0;
    }
    if (p.right_panel) {
        Rect r{free.x1 - p.right_width, free.y0, free.x1, free.y1};
        draw_right_panel(app, gui, r);
        free.x1 = r.x0;
    }
    if (p.news_panel) {
        Rect r{free.x1 - kNewsPanelWidth, free.y0, free.x1, free.y1};
        if (begin_panel("##nouvelles", r)) draw_news(app, plan, gui);
        ImGui::End();
        free.x1 = r.x0;
    }
    if (begin_panel("##centre", free, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
        if (p.mode == ScreenMode::Welcome) {
            ImGui::BeginChild("##accueil", ImVec2(0, 0), false);
            draw_welcome(app, plan, gui);
            ImGui::EndChild();
        } else {
            draw_journal_view(app, plan, gui);
        }
    }
    ImGui::End();
    // Tab and Shift+Tab walk the stops laid out in this frame; the next
    // frame focuses the one reached.
    if (plan.tab_forward || plan.tab_backward) {
        gui.state.ring.target = gui.state.ring.next(plan.tab_backward);
        if (app.platform.shell) app.platform.shell->request_repaint();
    }
}

void draw_overlays(ClientApp& app, FramePlan& plan, GuiFrame& gui) {
    // Step 21: the condition is read again, as the panels may have floated
    // the map and a session's end may have emptied it since the plan.
    if (map_window_shown(app)) {
        keep_next_window_inside("Carte", {150, 150, kMapWindowFirstSize, kMapWindowFirstSize}, plan.width, plan.height,
                                200, 200);
        ImGui::SetNextWindowSizeConstraints(ImVec2(200, 200), ImVec2(FLT_MAX, FLT_MAX));
        if (ImGui::Begin("Carte", nullptr, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
            if (draw_map(app, gui)) app.map_floating = false;
        }
        ImGui::End();
    }
    // Step 22
    draw_book_window(app, plan, gui);
    // Step 23: the pulse's frames are the event loop's (motion_pacing.h).
    if (!app.alarms.empty()) {
        if (draw_alarm_banner(app, plan, gui)) app.dismiss_alarms();
    } else {
        gui.state.alarm_stop_focused = false;
    }
}

void draw_frame(ClientApp& app, FramePlan& plan, GuiFrame& gui) {
    if (plan.focus_input) gui.state.focus_input = true;
    draw_panels(app, plan, gui);
    app.update_after_panels(plan);
    add_live_region_nodes(app, gui.tree);
    draw_overlays(app, plan, gui);
}

void add_live_region_nodes(const ClientApp& app, A11yTree& tree) {
    if (!app.native_speech) return;
    const auto& texts = app.native_speech->live_texts();
    const A11yLive live[4] = {A11yLive::Polite, A11yLive::Polite, A11yLive::Assertive, A11yLive::Assertive};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        A11yNode node = a11y_node(a11y_id("live", i), a11y_id("window"), A11yRole::Label);
        node.live = live[i];
        if (!texts[i].empty()) node.value = A11yText(texts[i]);
        tree.add(std::move(node));
    }
    for (const ScreenReaderNotice& notice : app.native_speech->notices()) {
        tree.notices.push_back({notice.text, notice.interrupt});
    }
}

}  // namespace orlune
