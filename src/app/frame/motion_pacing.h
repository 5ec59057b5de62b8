#pragma once
// When the next frame is due for what moves on the screen, and no sooner:
// each thing that moves asks for frames at the pace its pixels change.
// Input, network wake-ups and the connection's own timers ask for theirs
// elsewhere.
#include <optional>

namespace orlune {

class ClientApp;
struct FramePlan;

// Glyph animations: no faster than this, whatever the display's refresh.
inline constexpr double kGlyphFrameInterval = 1.0 / 30.0;

struct ScreenMotion {
    bool shown = true;            // neither minimised nor hidden
    bool screen_reader = false;   // the screen-reader theme: nothing moves
    bool glyphs_playing = false;  // a playing animation block in sight
    bool alarm_shown = false;     // the banner's pulse
    // The welcome screen's retry countdown: the time it counts down to.
    std::optional<double> countdown_to;
};

ScreenMotion screen_motion(const ClientApp& app, const FramePlan& plan, bool shown, bool glyphs_playing);

// The frame time at which the screen next looks different; nothing while
// nothing on it moves. `refresh` is one display refresh.
std::optional<double> next_motion_frame(const ScreenMotion& motion, double now, double refresh);

}  // namespace orlune
