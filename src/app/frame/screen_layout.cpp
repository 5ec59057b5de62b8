/*
 * Derives the screen mode and the panel plan from the client's state. plan_panels decides which
 * panels and windows appear. fit_side_panels then narrows or drops the side panels so that the
 * journal keeps the width from journal_min_width. The map strip lives in the left panel, so it is
 * cleared whenever that panel goes.
 */
#include "app/frame/screen_layout.h"

#include <algorithm>
#include <cmath>

#include "app/client_app.h"
#include "common/text.h"

namespace orlune {

ScreenMode screen_mode_of(bool in_game, std::string_view prompt) {
    if (!in_game) return ScreenMode::Welcome;
    // A prompt of spaces only counts as empty, which gives the centered screen.
    return trim(prompt).empty() ? ScreenMode::Centered : ScreenMode::Full;
}

bool is_compact(bool screen_reader, float window_width) { return !screen_reader && window_width < kCompactBelow; }

PanelPlan plan_panels(const ClientApp& app, ScreenMode mode, float window_width) {
    PanelPlan plan;
    plan.mode = mode;
    // e is 0 on the full screen and 1 otherwise. The side panels need width × (1 − e) > 1, so they
    // show only on the full screen.
    plan.e = mode == ScreenMode::Full ? 0.0f : 1.0f;
    const bool sighted = !app.screen_reader;
    plan.top_bar = sighted;
    plan.left_panel = kLeftPanelWidth * (1.0f - plan.e) > 1.0f && !app.compact && sighted;
    plan.bottom_panel = mode != ScreenMode::Welcome;
    plan.right_panel = kRightPanelWidth * (1.0f - plan.e) > 1.0f && !app.compact && sighted;
    plan.news_panel = mode == ScreenMode::Welcome && !app.news.empty() && window_width >= kNewsPanelFrom;
    plan.map_strip = plan.left_panel && !app.map_floating && !app.map.rooms.empty();
    plan.map_window = map_window_shown(app);
    plan.book_window = app.book.open && !app.book.chapters.empty();
    plan.alarm_banner = !app.alarms.empty();
    return plan;
}

float journal_min_width(float space_width, float chrome) {
    return static_cast<float>(kJournalMinColumns + 1) * space_width + chrome;
}

void fit_side_panels(PanelPlan& plan, float window_width, float journal_min) {
    plan.left_width = plan.left_panel ? kLeftPanelWidth : 0.0f;
    plan.right_width = plan.right_panel ? kRightPanelWidth : 0.0f;
    const float spare = window_width - journal_min;
    const float wanted = plan.left_width + plan.right_width;
    // When no side panel is wanted, or the spare width holds both, the full widths stay.
    if (wanted <= 0.0f || spare >= wanted) return;
    if (plan.left_panel && plan.right_panel && spare >= kLeftPanelMinWidth + kRightPanelMinWidth) {
        // Example: with 300 spare for 400 wanted, k is 0.75, and each panel gets 75% of its width,
        // floored to whole pixels.
        const float k = spare / wanted;
        plan.left_width = std::floor(kLeftPanelWidth * k);
        plan.right_width = std::floor(kRightPanelWidth * k);
        return;
    }
    // When both cannot fit at their minimums, the right panel is dropped before the left one.
    plan.right_panel = false;
    plan.right_width = 0.0f;
    if (plan.left_panel && spare >= kLeftPanelMinWidth) {
        // The left panel alone takes all the spare width, up to its full width.
        plan.left_width = std::floor(std::min(spare, kLeftPanelWidth));
        return;
    }
    // The map strip sits in the left panel, so it goes with it.
    plan.left_panel = false;
    plan.left_width = 0.0f;
    plan.map_strip = false;
}

bool map_window_shown(const ClientApp& app) {
    return app.map_floating && !app.map.rooms.empty() && !app.screen_reader && !app.compact;
}

}  // namespace orlune
