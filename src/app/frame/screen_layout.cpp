#include "app/frame/screen_layout.h"

#include "app/client_app.h"
#include "common/text.h"

namespace orlune {

ScreenMode screen_mode_of(bool in_game, std::string_view prompt) {
    if (!in_game) return ScreenMode::Welcome;
    return trim(prompt).empty() ? ScreenMode::Centered : ScreenMode::Full;
}

bool is_compact(bool screen_reader, float window_width) { return !screen_reader && window_width < kCompactBelow; }

PanelPlan plan_panels(const ClientApp& app, ScreenMode mode, float window_width) {
    PanelPlan plan;
    plan.mode = mode;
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

bool map_window_shown(const ClientApp& app) {
    return app.map_floating && !app.map.rooms.empty() && !app.screen_reader && !app.compact;
}

}  // namespace orlune
