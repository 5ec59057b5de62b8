#pragma once
// Styled runs broken into rows, without the GUI toolkit: the glyph advances
// come from the caller. A row is a byte range over the runs, so a laid-out
// text costs a few numbers per row however long the text is.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/markup/layout_job.h"

namespace orlune {

// A place in a job's text: a run and a byte offset in it. The end of the
// text is the run after the last one, at offset 0.
struct TextPos {
    std::size_t run = 0;
    std::size_t byte = 0;
    bool operator==(const TextPos&) const = default;
};

struct TextRow {
    TextPos begin;  // a line feed that ends the row is not in it
    TextPos end;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct TextLayout {
    std::vector<TextRow> rows;
    float width = 0.0f;
    float height = 0.0f;
};

// The advance of one character of a run, in points (line feeds are never asked).
class GlyphAdvances {
public:
    virtual ~GlyphAdvances() = default;
    virtual float advance(const TextRun& run, unsigned codepoint) const = 0;
};

// One character of UTF-8 at `p`; a bad or cut byte reads as U+FFFD, one byte long.
int decode_utf8_char(const char* p, const char* end, unsigned& codepoint);

// Rows wrap at the job's width after the last space that fits (or inside a
// word longer than a row) and end at line feeds; a row is as high as its
// largest run, the first at least the job's first-row height.
TextLayout lay_out_text(const LayoutJob& job, const GlyphAdvances& advances);

// The rows that meet the band [top, bottom), as an index range.
std::pair<std::size_t, std::size_t> rows_between(const TextLayout& layout, float top, float bottom);

}  // namespace orlune
