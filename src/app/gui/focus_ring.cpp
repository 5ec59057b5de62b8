/*
 * Picks the next Tab stop in this frame's list. A current stop missing from the list counts as
 * none. Example: with 3 stops, current at index 0 and going backwards, (0 + 3 − 1) % 3 = 2.
 */
#include "app/gui/focus_ring.h"

#include <algorithm>

namespace orlune {

std::optional<std::uint64_t> FocusRing::next(bool backwards) const {
    if (stops.empty()) return std::nullopt;
    const auto at = current ? std::find(stops.begin(), stops.end(), *current) : stops.end();
    if (at == stops.end()) return backwards ? stops.back() : stops.front();
    const auto i = static_cast<std::size_t>(at - stops.begin());
    const std::size_t n = stops.size();
    return stops[backwards ? (i + n - 1) % n : (i + 1) % n];
}

}  // namespace orlune
