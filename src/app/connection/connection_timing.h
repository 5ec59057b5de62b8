#pragma once
// The connection's timing constants shared by its steps.
namespace orlune {

// How often the window repaints while a retry or a connection time-out is
// pending, so that the connection's timers run.
inline constexpr double kTimerRepaint = 0.2;

// A session lost this long after its connection opened had settled: losing
// it says nothing of the server, so the client tries again at once.
inline constexpr double kSettledSession = 2.0;

}  // namespace orlune
