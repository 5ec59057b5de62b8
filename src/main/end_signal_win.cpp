#include "end_signal.h"

namespace orlune {

// The session's end and the close button both come as window messages,
// which the loop reads.
void watch_end_signals(EndWatch&, std::function<void()>) {}

}  // namespace orlune
