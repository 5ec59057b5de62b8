#include "app/gui/box_border.h"

#include <algorithm>

#include "common/text.h"

namespace orlune {
namespace {

std::string repeated(std::string_view piece, std::size_t n) {
    std::string out;
    out.reserve(piece.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
}

}  // namespace

BoxBorderRows box_border_rows(std::optional<std::string_view> title, std::size_t cols) {
    BoxBorderRows rows;
    std::u32string top;
    top.reserve(cols + 2);
    top += U'╭';
    top.append(cols, U'─');
    top += U'╮';
    if (title && !title->empty()) {
        // No more of the title than the edge can show is ever converted.
        const std::u32string name = to_u32(first_chars(*title, cols));
        std::u32string framed = U"┤ " + name + U" ├";
        // Columns 1..cols belong to the edge; the corners are never written.
        const std::size_t fits = std::min(framed.size(), cols);
        for (std::size_t i = 0; i < fits; ++i) top[i + 1] = framed[i];
        if (fits > kBoxTitleColumn - 1) {
            const std::size_t shown = std::min(name.size(), fits - (kBoxTitleColumn - 1));
            rows.title_shown = to_utf8(std::u32string_view(name).substr(0, shown));
        }
    }
    rows.top = to_utf8(top);
    rows.middle = "│" + std::string(cols, ' ') + "│";
    rows.bottom = "╰" + repeated("─", cols) + "╯";
    return rows;
}

}  // namespace orlune
