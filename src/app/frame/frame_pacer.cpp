#include "app/frame/frame_pacer.h"

namespace orlune {
namespace {

// Timers ask for frames on the same clock the loop reads a little later.
constexpr double kEarlyAllowed = 0.001;

}  // namespace

std::optional<double> FramePacer::wait_before_frame(double now, bool input_waiting) const {
    if (input_waiting || !last_) return std::nullopt;
    const double due = *last_ + interval_;
    if (now >= due) return std::nullopt;
    return due - now;
}

bool FramePacer::draws(double now, bool input) const {
    return input || !last_drawn_ || now + kEarlyAllowed >= *last_drawn_ + kStreamFrameInterval;
}

double FramePacer::next_drawn() const { return last_drawn_.value_or(0.0) + kStreamFrameInterval; }

}  // namespace orlune
