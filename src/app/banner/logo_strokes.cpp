/*
 * Converts the logo's box-drawing rows into filled rectangles: each character maps to the arms it
 * draws, and each arm becomes one rectangle from the cell's centre line to its edge. Cell edges
 * and the shared bar and stem lines are rounded to whole points before the stroke width is added,
 * so neighbouring cells meet exactly and every stroke keeps the same width.
 */
#include "app/banner/logo_strokes.h"

#include <algorithm>
#include <cmath>

#include "common/text.h"

namespace orlune {
namespace {

// Which of a cell's four arms a character draws.
struct Arms {
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
};

// Characters outside the table draw nothing, so spaces and any unlisted glyph leave their cell
// empty.
Arms arms_of(char32_t c) {
    switch (c) {
        case U'┏': return {false, true, false, true};
        case U'┓': return {true, false, false, true};
        case U'┗': return {false, true, true, false};
        case U'┛': return {true, false, true, false};
        case U'┣': return {false, true, true, true};
        case U'┫': return {true, false, true, true};
        case U'┃': return {false, false, true, true};
        case U'━': return {true, true, false, false};
        case U'╸': return {true, false, false, false};
        case U'╺': return {false, true, false, false};
        case U'╹': return {false, false, true, false};
        case U'╻': return {false, false, false, true};
        default: return {};
    }
}

}  // namespace

// E.g. size 30 gives round(3.99) = 4; sizes below about 11.3 give 1.
float logo_stroke_width(float size) { return std::max(1.0f, std::round(size * 0.133f)); }

std::vector<StrokeRect> logo_strokes(const std::array<std::string_view, 3>& rows, float x, float y, float cw, float rh,
                                     float stroke) {
    std::vector<StrokeRect> out;
    const float t = std::max(1.0f, std::round(stroke));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::u32string cells = to_u32(rows[r]);
        const float top = std::round(y + rh * static_cast<float>(r));
        const float bottom = std::round(y + rh * static_cast<float>(r + 1));
        // The bar's top and the stem's left edge, on whole points.
        const float bar = std::round(y + rh * (static_cast<float>(r) + 0.5f) - t / 2.0f);
        for (std::size_t col = 0; col < cells.size(); ++col) {
            const Arms a = arms_of(cells[col]);
            const float left = std::round(x + cw * static_cast<float>(col));
            const float right = std::round(x + cw * static_cast<float>(col + 1));
            const float stem = std::round(x + cw * (static_cast<float>(col) + 0.5f) - t / 2.0f);
            // A left arm runs from the cell's left edge to the stem's far side, so it covers the
            // stem and fills a corner; a right arm starts at the stem's near side. Up and down
            // arms likewise overlap the bar by its thickness.
            if (a.left) out.push_back({left, bar, stem + t, bar + t});
            if (a.right) out.push_back({stem, bar, right, bar + t});
            if (a.up) out.push_back({stem, top, stem + t, bar + t});
            if (a.down) out.push_back({stem, bar, stem + t, bottom});
        }
    }
    return out;
}

}  // namespace orlune
