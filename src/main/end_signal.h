#pragma once
// The system's requests to end (SIGTERM, SIGINT on Linux) reach the end
// watch on a thread of their own, however long the window thread's frame
// is; `wake` then tells the window loop. Windows sends its requests to the
// window, which the loop reads.
#include <functional>

namespace orlune {

class EndWatch;

void watch_end_signals(EndWatch& watch, std::function<void()> wake);

}  // namespace orlune
