/*
 * Paints the rows made by box_border_rows as text on a draw list. The top edge is painted first,
 * then the title again in its own colour, then the side rows in sight, then the bottom edge.
 */
#include "app/gui/box_border.h"
#include "app/gui/boxes_gui.h"

#include <algorithm>

namespace orlune {

void paint_box_border(ImDrawList* dl, ImFont* font, float size, std::optional<std::string_view> title, float x, float y,
                      float cw, float rh, std::size_t cols, std::size_t rows, Color border, Color title_color) {
    if (!font) return;
    const BoxBorderRows box = box_border_rows(title, cols);
    const ImU32 edge = to_imu32(border);
    auto paint = [&](const std::string& text, float px, float py, ImU32 colour) {
        dl->AddText(font, size, ImVec2(px, py), colour, text.data(), text.data() + text.size());
    };
    paint(box.top, x, y, edge);
    // The title starts kBoxTitleColumn cells right of x, over the same characters already painted
    // in the edge colour.
    if (!box.title_shown.empty()) paint(box.title_shown, x + static_cast<float>(kBoxTitleColumn) * cw, y, to_imu32(title_color));
    // Only the side rows in sight: a block can be far taller than the window.
    std::size_t first = 1;
    std::size_t last = rows;
    if (rh > 0.0f) {
        // Both bounds are in rows counted from the top edge at y.
        const float above = (dl->GetClipRectMin().y - y) / rh;
        const float below = (dl->GetClipRectMax().y - y) / rh;
        // Example: with rh 20 and the clip top 100 px below y, above is 5, so painting starts at
        // side row 5. The cap at rows + 1 leaves the loop empty when every side row is above the
        // clip.
        if (above > 1.0f) first = static_cast<std::size_t>(std::min(above, static_cast<float>(rows + 1)));
        // A clip bottom above the box gives last 0, so no side rows are painted.
        if (below < static_cast<float>(rows)) last = below < 0.0f ? 0 : static_cast<std::size_t>(below);
    }
    for (std::size_t r = first; r <= last; ++r) paint(box.middle, x, y + static_cast<float>(r) * rh, edge);
    paint(box.bottom, x, y + static_cast<float>(rows + 1) * rh, edge);
}

}  // namespace orlune
