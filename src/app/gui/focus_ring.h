#pragma once
// Tab order across the panels of a screen. The toolkit only tabs within one
// window; the welcome screen and the news panel are several, so the client
// keeps the order itself: each focusable stop adds itself, in drawing order,
// every frame.
#include <cstdint>
#include <optional>
#include <vector>

namespace orlune {

struct FocusRing {
    std::vector<std::uint64_t> stops;        // this frame's, in order
    std::optional<std::uint64_t> current;    // the stop holding the focus
    std::optional<std::uint64_t> target;     // to be focused when next drawn

    void begin_frame() {
        stops.clear();
        current.reset();
    }
    // The stop after (or before) the current one, wrapping round; the first
    // (or last) when none has the focus.
    std::optional<std::uint64_t> next(bool backwards) const;
};

}  // namespace orlune
