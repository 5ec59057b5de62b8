#pragma once
// The panels a frame shows and their fixed widths.
#include "app/model/screen_mode.h"

namespace orlune {

inline constexpr float kCompactBelow = 700.0f;
inline constexpr float kNewsPanelFrom = 1060.0f;
inline constexpr float kLeftPanelWidth = 340.0f;
inline constexpr float kRightPanelWidth = 300.0f;
inline constexpr float kNewsPanelWidth = 480.0f;
// Narrowest the side panels get before they give their place up.
inline constexpr float kLeftPanelMinWidth = 200.0f;
inline constexpr float kRightPanelMinWidth = 180.0f;
// The journal keeps at least this many characters a line beside them.
inline constexpr int kJournalMinColumns = 60;

struct PanelPlan {
    ScreenMode mode = ScreenMode::Welcome;
    // The top bar's expansion: 0 in the full game view, 1 otherwise.
    float e = 1.0f;
    bool top_bar = false;
    bool left_panel = false;
    bool bottom_panel = false;
    bool right_panel = false;
    // Their widths this frame: the full ones unless the journal needs room.
    float left_width = kLeftPanelWidth;
    float right_width = kRightPanelWidth;
    bool news_panel = false;
    bool map_strip = false;
    bool map_window = false;
    bool book_window = false;
    bool alarm_banner = false;
};

}  // namespace orlune
