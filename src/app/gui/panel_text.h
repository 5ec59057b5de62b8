#pragma once
// Multi-line marked-up text whose leading spaces become an indentation, so
// texts formatted for a terminal keep their shape.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orlune {

struct PanelLine {
    std::size_t indent = 0;  // leading spaces, markers among them not counted
    std::string rest;        // the line without them, markers kept
    bool operator==(const PanelLine&) const = default;
};

// One line per line feed: a final line feed gives a last empty line and an
// empty text one empty line.
std::vector<PanelLine> panel_lines(std::string_view text);

// How far the cursor moves right for `spaces` leading spaces, the row's own
// item spacing taken off, rounded to 1/32 point.
float panel_indent(std::size_t spaces, float space_width, float item_spacing);

}  // namespace orlune
