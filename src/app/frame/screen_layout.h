#pragma once
// Which screen and which panels a frame shows, from the state alone.
#include <string_view>

#include "app/screen_mode.h"

namespace orlune {

class ClientApp;

inline constexpr float kCompactBelow = 700.0f;
inline constexpr float kNewsPanelFrom = 1060.0f;
inline constexpr float kLeftPanelWidth = 340.0f;
inline constexpr float kRightPanelWidth = 300.0f;
inline constexpr float kNewsPanelWidth = 480.0f;

ScreenMode screen_mode_of(bool in_game, std::string_view prompt);
bool is_compact(bool screen_reader, float window_width);

struct PanelPlan {
    ScreenMode mode = ScreenMode::Welcome;
    // The top bar's expansion: 0 in the full game view, 1 otherwise.
    float e = 1.0f;
    bool top_bar = false;
    bool left_panel = false;
    bool bottom_panel = false;
    bool right_panel = false;
    bool news_panel = false;
    bool map_strip = false;
    bool map_window = false;
    bool book_window = false;
    bool alarm_banner = false;
};

PanelPlan plan_panels(const ClientApp& app, ScreenMode mode, float window_width);
// The floating "Carte" window; read again when the window is laid out, after
// the panels may have floated the map or a session's end emptied it.
bool map_window_shown(const ClientApp& app);

}  // namespace orlune
