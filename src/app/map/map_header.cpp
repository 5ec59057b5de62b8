/*
 * Assigns header buttons to rows greedily, left to right. A button stays on the current row while
 * the row's right edge plus the spacing plus its width fits in the available width; otherwise it
 * starts the next row.
 */
#include "map_header.h"

namespace orlune {

std::vector<int> header_button_rows(const std::vector<float>& widths, float spacing, float available) {
    std::vector<int> rows;
    rows.reserve(widths.size());
    int row = 0;
    float right = 0.0f;
    for (const float width : widths) {
        if (!rows.empty()) {
            const float next = right + spacing + width;
            if (next <= available) {
                right = next;
                rows.push_back(row);
                continue;
            }
            ++row;
        }
        right = width;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace orlune
