#pragma once
// The night's crescent as a filled shape, drawn into a glyph box of the
// sun icon's size so that the three time-of-day icons weigh the same. The
// symbol fonts only have a thin outline for it.
#include <vector>

namespace orlune {

// Coverage, row after row, 0 (none) to 255 (full).
struct GlyphMask {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> alpha;
    unsigned char at(int x, int y) const { return alpha[static_cast<std::size_t>(y) * width + x]; }
};

// A crescent as tall as the box, its ink centred across it; the horns
// open to the upper left.
GlyphMask crescent_mask(int width, int height);

}  // namespace orlune
