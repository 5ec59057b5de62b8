/*
 * Spaces frames at least one interval apart, measured from the last frame drawn.
 */
#include "app/frame/frame_pacer.h"

namespace orlune {

std::optional<double> FramePacer::wait_before_frame(double now, bool input_waiting) const {
    // Waiting input, or no frame drawn yet, lets the frame go at once.
    if (input_waiting || !last_) return std::nullopt;
    const double due = *last_ + interval_;
    if (now >= due) return std::nullopt;
    return due - now;
}

}  // namespace orlune
