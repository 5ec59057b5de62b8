#pragma once
// Multi-line marked-up text whose leading spaces become an indentation, so
// texts formatted for a terminal keep their shape.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/gui/text_layout.h"
#include "app/markup/layout_job.h"
#include "app/markup/markup_style.h"
#include "common/text_print.h"

namespace orlune {

struct PanelLine {
    std::size_t indent = 0;  // leading spaces, markers among them not counted
    std::string rest;        // the line without them, markers kept
    bool operator==(const PanelLine&) const = default;
};

// One line per line feed: a final line feed gives a last empty line and an
// empty text one empty line.
std::vector<PanelLine> panel_lines(std::string_view text);

// What a panel text's laid-out form depends on.
struct PanelTextKey {
    TextPrint text;
    float width = 0.0f;
    MarkupStyle style;
    float fonts_size = 0.0f;
    float space_width = 0.0f;
    float item_spacing = 0.0f;
    bool operator==(const PanelTextKey& other) const;
};

// One line of a panel text as laid out: where it sits in the text's block
// and what the screen reader reads of it.
struct PanelFormLine {
    float x = 0.0f;  // from the block's left edge: the indent
    float top = 0.0f;
    float height = 0.0f;
    LayoutJob job;
    TextLayout layout;
    std::string plain;  // without markers; empty when there is nothing to read
};

struct PanelForm {
    std::vector<PanelFormLine> lines;
    float height = 0.0f;
};

// The lines that meet the band [top, bottom) of the block, as an index range.
std::pair<std::size_t, std::size_t> panel_lines_between(const PanelForm& form, float top, float bottom);

// How far the cursor moves right for `spaces` leading spaces, the row's own
// item spacing taken off, rounded to 1/32 point.
float panel_indent(std::size_t spaces, float space_width, float item_spacing);

}  // namespace orlune
