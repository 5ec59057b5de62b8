/*
 * Works out when the next frame is due for what moves on screen. screen_motion gathers from the
 * app and the frame plan a snapshot of what can move, and next_motion_frame reads only that
 * snapshot. It returns the earliest time any moving thing needs, or nothing while the window is
 * hidden or nothing moves.
 */
#include "app/frame/motion_pacing.h"

#include <algorithm>

#include "app/alarm/alarm_banner.h"
#include "app/client_app.h"
#include "app/connection/connection_timing.h"
#include "app/model/frame_plan.h"

namespace orlune {

ScreenMotion screen_motion(const ClientApp& app, const FramePlan& plan, bool shown, bool glyphs_playing) {
    ScreenMotion m;
    m.shown = shown;
    m.screen_reader = app.screen_reader;
    m.glyphs_playing = glyphs_playing;
    m.alarm_shown = !app.alarms.empty();
    // The retry countdown runs only on the welcome screen, while offline and with no refusal
    // notice shown.
    if (plan.panels.mode == ScreenMode::Welcome && app.conn_state == ConnState::Offline && !app.refused_notice) {
        m.countdown_to = app.retry_at;
    }
    return m;
}

std::optional<double> next_motion_frame(const ScreenMotion& motion, double now, double refresh) {
    if (!motion.shown) return std::nullopt;
    std::optional<double> next;
    // Keeps the earliest of the times asked for; the first request sets it.
    const auto at = [&next](double t) { next = next ? std::min(*next, t) : t; };
    // The seconds shown change on whole seconds before the retry.
    if (motion.countdown_to && *motion.countdown_to > now) at(next_second_mark(*motion.countdown_to, now));
    // Under the screen-reader theme only the countdown still asks for frames.
    if (!motion.screen_reader) {
        // Example: at 60 Hz the refresh is 1/60, and the max gives 1/30, so glyphs play at 30
        // frames a second. At 20 Hz they play at 20.
        if (motion.glyphs_playing) at(now + std::max(refresh, kGlyphFrameInterval));
        if (motion.alarm_shown) at(alarm_pulse_next_step(now));
    }
    return next;
}

}  // namespace orlune
