#pragma once
// The connection's timing constants shared by its steps, and when the
// window repaints while a retry or a connection time-out is pending, so that
// the connection's timers run.
#include <cmath>

namespace orlune {

inline constexpr double kTimerRepaint = 0.2;

// The next whole number of seconds before `deadline`, after `now`: where a
// count of the seconds left changes, and never more than a second away, so
// that a longer gap between frames still means the machine slept.
inline double next_second_mark(double deadline, double now) {
    const double mark = deadline - (std::ceil(deadline - now) - 1.0);
    return mark > now ? mark : mark + 1.0;
}

// A session lost this long after its connection opened had settled: losing
// it says nothing of the server, so the client tries again at once.
inline constexpr double kSettledSession = 2.0;

}  // namespace orlune
