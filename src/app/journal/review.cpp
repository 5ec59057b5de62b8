/*
 * Moves the review cursor for the first pressed key and returns the line to speak, with a mark
 * when Up or Down hits either end.
 */
#include "app/journal/review.h"

#include <algorithm>

namespace orlune {

std::optional<ReviewStep> review_step(const std::vector<std::string>& lines, std::size_t pos, ReviewKeys keys) {
    if (lines.empty()) return std::nullopt;
    const std::size_t n = lines.size();
    // pos may lie past the list: s clamps it, so Up from there lands on the last line, and Down
    // clamps to the last line and marks the edge.
    const std::size_t s = std::min(pos, n);
    bool edge = false;
    std::size_t p = pos;
    if (keys.up) {
        if (pos == 0) {
            edge = true;
        } else {
            p = s - 1;
        }
    } else if (keys.down) {
        if (s + 1 >= n) {
            p = n - 1;
            edge = true;
        } else {
            p = s + 1;
        }
    } else if (keys.end) {
        p = n - 1;
    } else if (keys.home) {
        p = 0;
    } else {
        return std::nullopt;
    }
    std::string spoken = lines[p];
    if (edge) spoken += " (bout du journal)";
    return ReviewStep{p, std::move(spoken)};
}

}  // namespace orlune
