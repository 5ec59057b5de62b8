#pragma once
// The rows of a rounded box-drawing frame on a character grid, with an
// optional title set into its top edge.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orlune {

struct BoxBorderRows {
    std::string top;     // ╭, cols times ─ (or the title), ╮
    std::string middle;  // │, cols spaces, │
    std::string bottom;  // ╰, cols times ─, ╯
    // The characters of the title that made it into the top edge; they start
    // at column 3 and are painted again in the title colour.
    std::string title_shown;
};

// An empty title counts as absent. The title goes in as "┤ " title " ├"
// from column 1, cut after column cols so both corners always stay.
BoxBorderRows box_border_rows(std::optional<std::string_view> title, std::size_t cols);

// Column of the first character of the title in the top edge.
inline constexpr std::size_t kBoxTitleColumn = 3;

}  // namespace orlune
