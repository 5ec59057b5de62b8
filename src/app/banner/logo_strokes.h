#pragma once
// The block-letter logo drawn as rectangles instead of box-drawing glyphs:
// each cell of the logo's rows becomes the heavy strokes its character
// names, from the cell's centre to its edges. A font draws a corner's bar
// and a half stem from slightly different lines; these strokes share one,
// so every letter has the same top and bottom to the pixel. Without the
// GUI toolkit.
#include <array>
#include <string_view>
#include <vector>

namespace orlune {

struct StrokeRect {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};

// The heavy stroke's width for a logo drawn at font size `size`, as wide as
// the font's own (about 0.13 of the size), at least one point.
float logo_stroke_width(float size);

// The strokes of `rows` (box-drawing characters, one cell each) with the
// first cell's top-left corner at (x, y); cells of cw by rh, strokes
// `stroke` wide. Corners are whole points, so strokes keep one width.
std::vector<StrokeRect> logo_strokes(const std::array<std::string_view, 3>& rows, float x, float y, float cw, float rh,
                                     float stroke);

}  // namespace orlune
