#pragma once
// At most one frame per display refresh. Input is drawn at once; wake-ups
// from the network and timers that come sooner wait for the refresh, and
// everything that arrived meanwhile goes into that one frame.
#include <optional>

namespace orlune {

class FramePacer {
public:
    explicit FramePacer(double interval) : interval_(interval) {}
    // How long to wait before drawing; nothing when the frame may go now.
    std::optional<double> wait_before_frame(double now, bool input_waiting) const;
    void drew(double now) { last_ = now; }

private:
    double interval_;
    std::optional<double> last_;
};

}  // namespace orlune
