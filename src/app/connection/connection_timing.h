#pragma once
// How often the window repaints while a retry or a connection time-out is
// pending, so that the connection's timers run.
namespace orlune {

inline constexpr double kTimerRepaint = 0.2;

}  // namespace orlune
