#pragma once
// At most one frame per display refresh. Input is drawn at once; wake-ups
// from the network and timers that come sooner wait for the refresh, and
// everything that arrived meanwhile goes into that one frame.
//
// While text streams in, the screen changes no faster than a reader can
// follow: frames without input are drawn at most every kStreamFrameInterval.
// The frames between still run at the display's pace, so speech and the
// accessibility bridge get each line as soon as it comes; they only leave
// the panels and the drawing to the next drawn frame.
#include <optional>

namespace orlune {

inline constexpr double kStreamFrameInterval = 1.0 / 30.0;

class FramePacer {
public:
    explicit FramePacer(double interval) : interval_(interval) {}
    // How long to wait before the next frame; nothing when it may go now.
    std::optional<double> wait_before_frame(double now, bool input_waiting) const;
    // Whether the frame starting `now` is drawn; `input` when the player's
    // input (or the frames that settle it) is in it.
    bool draws(double now, bool input) const;
    // When the frame that shows what undrawn frames took in is due.
    double next_drawn() const;
    void ran(double now, bool drawn) {
        last_ = now;
        if (drawn) last_drawn_ = now;
    }

private:
    double interval_;
    std::optional<double> last_;
    std::optional<double> last_drawn_;
};

}  // namespace orlune
