// What moves on the screen asks for frames at the pace it visibly changes,
// and nothing asks while the window is hidden.
#include <gtest/gtest.h>

#include <optional>

#include "app/alarm/alarm_banner.h"
#include "app/frame/motion_pacing.h"
#include "frame_harness.h"

namespace orlune {
namespace {

// next_motion_frame returns when the screen next changes visibly, or nothing. Glyphs take the
// longer of the refresh interval and 1/30 s, as the 60 Hz and 24 Hz rows show. The pulse steps on
// multiples of 0.2 s, and a countdown ticks when its whole seconds left change. A hidden window
// stops all three, and the screen-reader theme stops glyphs and pulse but not the countdown.
TEST(MotionPacing, NextFrameFollowsWhatMoves) {
    struct Case {
        const char* what;
        ScreenMotion motion;
        double now;
        double refresh;
        std::optional<double> next;
    };
    // Both "glyphs and pulse" rows start at 10.19: glyphs would be at 10.19 + 1/30 ≈ 10.223, the
    // pulse at 10.2, so 10.2 wins.
    const double hz60 = 1.0 / 60.0;
    ScreenMotion still;
    ScreenMotion glyphs;
    glyphs.glyphs_playing = true;
    ScreenMotion alarm;
    alarm.alarm_shown = true;
    ScreenMotion both = glyphs;
    both.alarm_shown = true;
    // Each helper copies the motion it is given, so the base cases stay unchanged.
    const auto hidden = [](ScreenMotion m) { m.shown = false; return m; };
    const auto reader = [](ScreenMotion m) { m.screen_reader = true; return m; };
    // Countdown rows start at 10.0. A target of 17.5 leaves 7.5 s, next changing at 7 s left,
    // which is 10.5. A target of 10.3 leaves under a second, so the next frame is its end.
    const auto countdown = [](double to) { ScreenMotion m; m.countdown_to = to; return m; };
    const Case cases[] = {
        {"nothing moves", still, 10.0, hz60, std::nullopt},
        {"glyphs on a 60 Hz display: 30 a second", glyphs, 10.0, hz60, 10.0 + 1.0 / 30.0},
        {"glyphs on a 24 Hz display: each refresh", glyphs, 10.0, 1.0 / 24.0, 10.0 + 1.0 / 24.0},
        {"glyphs, window hidden", hidden(glyphs), 10.0, hz60, std::nullopt},
        {"glyphs, screen-reader theme", reader(glyphs), 10.0, hz60, std::nullopt},
        {"pulse: the next step", alarm, 10.05, hz60, 10.2},
        {"pulse on a step's first instant: the one after", alarm, 10.2, hz60, 10.4},
        {"pulse, window hidden", hidden(alarm), 10.05, hz60, std::nullopt},
        {"pulse, screen-reader theme", reader(alarm), 10.05, hz60, std::nullopt},
        {"glyphs and pulse: the sooner", both, 10.19, hz60, 10.2},
        {"countdown of 7.5 s: at 7 s left", countdown(17.5), 10.0, hz60, 10.5},
        {"countdown of 2 s: at 1 s left", countdown(12.0), 10.0, hz60, 11.0},
        {"countdown of 0.3 s: at its end", countdown(10.3), 10.0, hz60, 10.3},
        {"countdown over", countdown(9.0), 10.0, hz60, std::nullopt},
        {"countdown, screen-reader theme: its text still changes", reader(countdown(17.5)), 10.0, hz60, 10.5},
        {"countdown, window hidden", hidden(countdown(17.5)), 10.0, hz60, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto next = next_motion_frame(c.motion, c.now, c.refresh);
        ASSERT_EQ(next.has_value(), c.next.has_value()) << c.what;
        if (next) {
            EXPECT_NEAR(*next, *c.next, 1e-9) << c.what;
        }
    }
}

// Starting between steps at 3.37 and walking two full swings, the fill just before each returned
// step still equals the previous one, and at the step it differs.
TEST(MotionPacing, EveryPulseFrameShowsANewColourAndNoneBetween) {
    // Two swings from an odd start: each requested frame changes the fill,
    // and the fill holds until the next one.
    double t = 3.37;
    Color before = alarm_fill(alarm_pulse_shown(t));
    for (int i = 0; i < 2 * kAlarmPulseSteps; ++i) {
        const double next = alarm_pulse_next_step(t);
        ASSERT_GT(next, t);
        // 1e-6 before the step is still inside the previous step.
        EXPECT_EQ(alarm_fill(alarm_pulse_shown(next - 1e-6)), before) << "step " << i;
        const Color after = alarm_fill(alarm_pulse_shown(next));
        EXPECT_NE(after, before) << "step " << i;
        before = after;
        t = next;
    }
}

// screen_motion sets countdown_to to retry_at only on the Welcome screen while offline with no
// refused notice.
TEST(MotionPacing, OnlyTheOfflineWelcomeScreenCountsDown) {
    struct Case {
        const char* what;
        ScreenMode mode;
        ConnState state;
        bool refused;
        std::optional<double> countdown;
    };
    const Case cases[] = {
        {"offline welcome screen", ScreenMode::Welcome, ConnState::Offline, false, 25.0},
        {"refused: the notice does not count", ScreenMode::Welcome, ConnState::Offline, true, std::nullopt},
        {"connecting", ScreenMode::Welcome, ConnState::Connecting, false, std::nullopt},
        {"game view", ScreenMode::Full, ConnState::Offline, false, std::nullopt},
    };
    for (const auto& c : cases) {
        Harness h;
        h.app.conn_state = c.state;
        // retry_at is set for every row, so a missing countdown means screen_motion left it out.
        h.app.retry_at = 25.0;
        if (c.refused) h.app.refused_notice = "trop ancien";
        FramePlan plan;
        plan.panels.mode = c.mode;
        EXPECT_EQ(screen_motion(h.app, plan, true, false).countdown_to, c.countdown) << c.what;
    }
}

}  // namespace
}  // namespace orlune
