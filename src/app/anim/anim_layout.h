#pragma once
// Where an animated block sits and what its glyphs are at rest, without the
// toolkit: the drawing code supplies the advance of each character.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/markup/layout_job.h"
#include "app/markup/markup_style.h"
#include "app/model/color.h"
#include "protocol/messages.h"

namespace orlune {

// A header counts when present and not empty.
bool anim_has_header(const proto::AnimSpec& spec);

struct AnimGeometry {
    bool boxed = false;
    std::size_t cols = 0;  // inner width in cells when boxed
    std::size_t rows = 1;  // lines (at least one) plus the header row
    float W = 0.0f;        // inner width
    float width = 0.0f;    // the block's rectangle
    float height = 0.0f;
    float inner_x = 0.0f;  // inner area's top-left, from the block's
    float inner_y = 0.0f;
    float lines_y = 0.0f;  // first line's top, from the block's
};

// `available` is the column's width, `cell` the box cell width, `cw` the
// monospace space advance and `rh` the row height.
AnimGeometry anim_geometry(const proto::AnimSpec& spec, float available, float cell, float cw, float rh);

// Horizontal factor of the alignment: left 0, centre 0.5, right 1.
float anim_align_factor(proto::AnimAlign align);

struct AnimGlyph {
    char32_t ch = 0;
    float offset = 0.0f;  // from the line's left edge
    Color color;          // the colour of its markup run
    FontFamily family = FontFamily::Monospace;
};

struct AnimLine {
    std::vector<AnimGlyph> glyphs;
    float width = 0.0f;
};

using GlyphAdvance = std::function<float(char32_t, FontFamily)>;

// The block at rest keeps its rows, as while it played: the header on a row
// of its own, then each line on its own (joined, they would wreck a drawing).
std::string anim_rest_text(const proto::AnimSpec& spec);

// Rows a text of height `height` takes in rows `rh` high, at least one.
std::size_t anim_wrapped_rows(float height, float rh);
// At rest each row wraps at the inner width: the block grows to the rows its
// wrapped text takes, so a box holds its whole text and no line is cut by
// its bottom edge.
AnimGeometry anim_rest_geometry(AnimGeometry g, std::size_t wrapped_rows, float rh);

// The block's whole text for the accessibility tree: the header and the
// lines, one per row, without markup.
std::string anim_plain_text(const proto::AnimSpec& spec);

// The block's lines joined, without the header.
std::string anim_plain_lines(const proto::AnimSpec& spec);
// The text an animated block shows when it is not animated.
std::string anim_static_text(const proto::AnimSpec& spec);

// One line laid out as the markup gives it, not wrapped.
AnimLine anim_line(const MarkupStyle& style, std::string_view line, const GlyphAdvance& advance);

}  // namespace orlune
