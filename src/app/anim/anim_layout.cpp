/*
 * Computes where an animated block sits and what text it shows, all without the toolkit.
 * anim_geometry sizes the block while it plays, from the column width, the box cell and the row
 * height. Once the rest text has been laid out and measured, anim_wrapped_rows turns its height
 * into rows, and anim_rest_geometry grows the block to fit them. anim_line turns one markup line
 * into glyphs with running offsets, using an advance supplied by the caller. The rest, plain and
 * static helpers build the texts shown at rest, read aloud, or shown without animation.
 */
#include "app/anim/anim_layout.h"

#include <algorithm>
#include <cmath>

#include "app/markup/layout_from_markup.h"
#include "app/markup/strip_formatting.h"
#include "common/text.h"

namespace orlune {

bool anim_has_header(const proto::AnimSpec& spec) { return spec.header && !spec.header->empty(); }

float anim_align_factor(proto::AnimAlign align) {
    switch (align) {
    case proto::AnimAlign::Center: return 0.5f;
    case proto::AnimAlign::Right: return 1.0f;
    case proto::AnimAlign::Left: break;
    }
    return 0.0f;
}

AnimGeometry anim_geometry(const proto::AnimSpec& spec, float available, float cell, float cw, float rh) {
    AnimGeometry g;
    const bool header = anim_has_header(spec);
    // There is always at least one line row, even for an empty block, plus one row for a header.
    // For example, three lines and a header give 4 rows, and no lines and no header give 1.
    g.rows = std::max<std::size_t>(spec.lines.size(), 1) + (header ? 1 : 0);
    // A NaN, infinite or negative width counts as zero, so the cell count below can never go
    // negative.
    if (!std::isfinite(available) || available < 0.0f) available = 0.0f;
    g.boxed = spec.zone.border;
    if (g.boxed) {
        const std::size_t widest = std::max<std::uint32_t>(spec.zone.width, 1);
        std::size_t cells = 0;
        // The number of whole cells that fit. The cap at 1e9 keeps the cast in range on huge
        // widths, and a non-positive cell leaves zero.
        if (cell > 0.0f) cells = static_cast<std::size_t>(std::min<double>(std::floor(available / cell), 1e9));
        // Two cells go to the left and right border. The inner count is clamped to [1, zone
        // width]. Example: available 100 and cell 8 give 12 cells and 10 columns, so W is 80 and
        // width is 96.
        g.cols = std::clamp<std::size_t>(cells > 2 ? cells - 2 : 0, 1, widest);
        g.W = static_cast<float>(g.cols) * cell;
        g.width = static_cast<float>(g.cols + 2) * cell;
        g.height = static_cast<float>(g.rows + 2) * rh;
        g.inner_x = cell;
        g.inner_y = rh;
    } else {
        // Unboxed, the block is at least one space advance wide, even in a zero-width column.
        g.W = std::max(available, cw);
        g.width = g.W;
        g.height = static_cast<float>(g.rows) * rh;
    }
    // The lines start one row lower when there is a header.
    g.lines_y = g.inner_y + (header ? rh : 0.0f);
    return g;
}

namespace {

std::string header_row(const proto::AnimSpec& spec) {
    if (!anim_has_header(spec)) return {};
    std::string out = *spec.header;
    // back() is safe here because anim_has_header has ruled out an empty header. The line feed
    // puts the header on its own row.
    if (out.back() != '\n') out += '\n';
    return out;
}

}  // namespace

std::string anim_rest_text(const proto::AnimSpec& spec) { return header_row(spec) + join(spec.lines, "\n"); }

std::size_t anim_wrapped_rows(float height, float rh) {
    // A non-positive or NaN row height, or a non-finite text height, gives one row, so nothing
    // below divides by zero.
    if (!(rh > 0.0f) || !std::isfinite(height)) return 1;
    // Rounds to the nearest row: a height of 2.6 rows gives 3, and 2.4 rows gives 2. A negative
    // height becomes 0, then the minimum of one applies.
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(std::max(height, 0.0f) / rh)));
}

AnimGeometry anim_rest_geometry(AnimGeometry g, std::size_t wrapped_rows, float rh) {
    // The block only grows: wrapped text never makes it shorter than its played rows.
    if (wrapped_rows <= g.rows) return g;
    g.rows = wrapped_rows;
    // A boxed block keeps its border row above and below.
    g.height = static_cast<float>(g.rows + (g.boxed ? 2 : 0)) * rh;
    return g;
}

std::string anim_plain_text(const proto::AnimSpec& spec) {
    return strip_formatting(header_row(spec) + join(spec.lines, "\n"));
}

AnimLine anim_line(const MarkupStyle& style, std::string_view line, const GlyphAdvance& advance) {
    LayoutJob job;
    fill_layout_job_from_texts(style, line, job);
    AnimLine out;
    float x = 0.0f;
    for (const auto& run : job.runs) {
        for (std::size_t i = 0; i < run.text.size();) {
            char32_t c = 0;
            // i moves on by whatever decode_utf8_at returns, and c receives the code point.
            i += decode_utf8_at(run.text, i, c);
            // A line is one row: a stray line feed takes no room.
            if (c == U'\n' || c == U'\r') continue;
            // Each glyph's offset is the sum of the advances before it, so the line's width ends
            // as the total.
            out.glyphs.push_back(AnimGlyph{c, x, run.color, run.family});
            x += advance(c, run.family);
        }
    }
    out.width = x;
    return out;
}

std::string anim_plain_lines(const proto::AnimSpec& spec) {
    std::string joined;
    for (std::size_t i = 0; i < spec.lines.size(); ++i) {
        if (i) joined += '\n';
        joined += spec.lines[i];
    }
    return joined;
}

// Unlike anim_rest_text, no line feed is added after the header here.
std::string anim_static_text(const proto::AnimSpec& spec) { return spec.header.value_or("") + anim_plain_lines(spec); }

}  // namespace orlune
