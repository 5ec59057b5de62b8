/*
 * Breaks a job's runs into rows and keeps them compactly. lay_out_text walks the text one UTF-8
 * character at a time, asks GlyphAdvances for widths, and hands each finished row to RowsBuilder,
 * which stores its start byte, top and width in TextRows. TextRows rebuilds a full TextRow on
 * demand from the next row's start and the runs' start offsets. It finds rows by height with
 * binary searches that rely on rows being added in order of increasing top, and rows_between joins
 * two such searches into the index range a band of the view meets.
 */
#include "app/gui/text_layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace orlune {

// The lead byte gives the length and its payload bits, and each continuation byte adds six bits:
// C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
int decode_utf8_char(const char* p, const char* end, unsigned& c) {
    const auto b0 = static_cast<unsigned char>(p[0]);
    int n = 1;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        c = b0 & 0x07;
    } else {
        // A stray continuation byte or an invalid lead byte is consumed alone, so decoding resumes
        // at the next byte.
        c = 0xFFFD;
        return 1;
    }
    // A sequence cut short by the end of the range also reads as one replacement byte.
    if (end - p < n) {
        c = 0xFFFD;
        return 1;
    }
    for (int i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if ((b & 0xC0) != 0x80) {
            c = 0xFFFD;
            return 1;
        }
        c = (c << 6) | (b & 0x3F);
    }
    return n;
}

namespace {

// Offsets stay below 2^31 (kMaxLaidOutBytes), which leaves the top bit of a row's packed start
// free for this flag.
constexpr std::uint32_t kAfterLineFeed = 0x80000000u;

}  // namespace

TextPos TextRows::pos_at(std::uint32_t offset) const {
    // The last run that starts at or before it; the text's end is the run after the last.
    const auto after = std::upper_bound(run_starts_.begin(), run_starts_.end(), offset);
    // Example: runs of 5 and 3 bytes give starts {0, 5, 8}; offset 5 is run 1 byte 0, and offset 8
    // is run 2 byte 0, the end of the text. Among empty runs sharing a start, the last one is
    // chosen.
    const std::size_t run = static_cast<std::size_t>(after - run_starts_.begin()) - 1;
    return TextPos{run, offset - run_starts_[run]};
}

float TextRows::bottom_of(std::size_t index) const {
    // The last row's bottom is the layout's height, set by RowsBuilder::finish.
    return index + 1 < rows_.size() ? rows_[index + 1].top : height_;
}

TextRow TextRows::operator[](std::size_t index) const {
    const Packed& row = rows_[index];
    const std::uint32_t begin = row.begin & ~kAfterLineFeed;
    // The last row runs to the end of the laid-out text.
    std::uint32_t end = run_starts_.back();
    if (index + 1 < rows_.size()) {
        const std::uint32_t next = rows_[index + 1].begin;
        // The line feed before the next row is left out: for a, b, line feed, c the second row
        // starts at 3 with the flag, so the first ends at 2.
        end = (next & ~kAfterLineFeed) - ((next & kAfterLineFeed) ? 1 : 0);
    }
    return TextRow{pos_at(begin), pos_at(end), row.top, row.width, bottom_of(index) - row.top};
}

std::size_t TextRows::first_ending_after(float y) const {
    std::size_t lo = 0;
    std::size_t hi = rows_.size();
    // Binary search that relies on bottoms increasing with the index; it returns size() when every
    // row ends at or above y.
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (bottom_of(mid) <= y) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

std::size_t TextRows::first_starting_at(float y) const {
    // The same kind of search on tops; it returns size() when every row starts above y.
    const auto at = std::partition_point(rows_.begin(), rows_.end(), [&](const Packed& row) { return row.top < y; });
    return static_cast<std::size_t>(at - rows_.begin());
}

std::size_t TextRows::memory_bytes() const {
    // Counts capacity, not size, so rows reserved but not yet used are included.
    return rows_.capacity() * sizeof(Packed) + run_starts_.capacity() * sizeof(std::uint32_t);
}

// Makes the rows of one layout: reserved from an estimate of their count,
// grown by a quarter when it falls short, trimmed when it was far over, so
// a huge text never holds twice the rows it needs.
class RowsBuilder {
public:
    RowsBuilder(TextRows& rows, const LayoutJob& job, const GlyphAdvances& advances) : rows_(rows) {
        std::size_t total = 0;
        std::size_t line_feeds = 0;
        rows_.run_starts_.reserve(job.runs.size() + 1);
        for (const auto& run : job.runs) {
            // Starts are capped at kMaxLaidOutBytes so each fits 32 bits; runs past that point all
            // share the cap.
            rows_.run_starts_.push_back(static_cast<std::uint32_t>(std::min(total, kMaxLaidOutBytes)));
            total += run.text.size();
            line_feeds += static_cast<std::size_t>(std::count(run.text.begin(), run.text.end(), '\n'));
        }
        rows_.run_starts_.push_back(static_cast<std::uint32_t>(std::min(total, kMaxLaidOutBytes)));
        // One row per line feed plus one, then the wrapped rows: 10,000 bytes with a space of 5 at
        // a wrap width of 500 add 100.
        std::size_t estimate = line_feeds + 1;
        if (job.wrap_width > 0.0f && job.wrap_width < std::numeric_limits<float>::infinity() && !job.runs.empty()) {
            // As if every byte were as wide as the first run's space.
            const float space = advances.advance(job.runs.front(), ' ');
            const double wrapped = static_cast<double>(std::min(total, kMaxLaidOutBytes)) * space / job.wrap_width;
            estimate += static_cast<std::size_t>(std::min(wrapped, static_cast<double>(kMaxLaidOutBytes)));
        }
        rows_.rows_.reserve(estimate);
    }

    void add(std::size_t begin, bool after_line_feed, float top, float width) {
        auto& rows = rows_.rows_;
        // Grows by a quarter plus 16 rather than leaving growth to push_back, so the spare room
        // stays small for huge texts.
        if (rows.size() == rows.capacity()) rows.reserve(rows.capacity() + rows.capacity() / 4 + 16);
        rows.push_back(TextRows::Packed{static_cast<std::uint32_t>(begin) | (after_line_feed ? kAfterLineFeed : 0u),
                                        top, width});
    }

    void finish(float height) {
        rows_.height_ = height;
        auto& rows = rows_.rows_;
        // Trimmed only when the spare room is large: 1,000 rows in a capacity of 1,400 leave 400
        // spare, more than 266, so the vector shrinks.
        if (rows.capacity() - rows.size() > rows.size() / 4 + 16) rows.shrink_to_fit();
    }

private:
    TextRows& rows_;
};

TextLayout lay_out_text(const LayoutJob& job, const GlyphAdvances& advances) {
    TextLayout layout;
    RowsBuilder rows(layout.rows, job, advances);
    // A wrap width of 0 or less means no wrapping.
    const float wrap = job.wrap_width > 0.0f ? job.wrap_width : std::numeric_limits<float>::infinity();

    std::size_t row_start = 0;  // places are bytes of the whole text, runs end to end
    bool row_after_line_feed = false;
    bool row_has_glyphs = false;
    std::optional<std::size_t> last_break;  // where a wrapped row may start
    float x = 0.0f;
    float x_at_break = 0.0f;
    float h_row = 0.0f;          // tallest run in the row so far
    float h_at_break = 0.0f;     // ... up to the last break
    float h_after_break = 0.0f;  // ... since it
    bool glyphs_after_break = false;
    float y = 0.0f;
    bool first_row = true;

    // Ends the current row with the given width and height, using fallback as the height of a row
    // holding no glyph, and starts the next row at byte next; at_line_feed marks that next row as
    // following a line feed.
    auto finish_row = [&](std::size_t next, bool at_line_feed, float width, float height, float fallback) {
        float row_height = height > 0.0f ? height : fallback;
        if (first_row) row_height = std::max(row_height, job.first_row_min_height);
        first_row = false;
        rows.add(row_start, row_after_line_feed, y, width);
        y += row_height;
        layout.width = std::max(layout.width, width);
        row_start = next;
        row_after_line_feed = at_line_feed;
        last_break.reset();
    };

    std::size_t run_base = 0;
    for (const auto& run : job.runs) {
        // Bytes past kMaxLaidOutBytes are never read, and the last run reached is cut at that
        // point.
        if (run_base >= kMaxLaidOutBytes) break;
        const char* text = run.text.data();
        const char* end = text + std::min(run.text.size(), kMaxLaidOutBytes - run_base);
        for (const char* p = text; p < end;) {
            unsigned c = 0;
            const int n = decode_utf8_char(p, end, c);
            const std::size_t here = run_base + static_cast<std::size_t>(p - text);
            const std::size_t after = here + static_cast<std::size_t>(n);
            p += n;
            if (c == '\n') {
                // A line feed ends the row without taking width; an empty line takes the size of
                // the run the feed is in.
                finish_row(after, true, x, h_row, run.size);
                x = 0.0f;
                h_row = 0.0f;
                row_has_glyphs = false;
                continue;
            }
            const float a = advances.advance(run, c);
            // A wrap happens only if the row already has a glyph, so a character wider than the
            // row still gets a row and the loop moves on; a space never wraps and may hang past
            // the edge.
            if (x + a > wrap && row_has_glyphs && c != ' ') {
                if (last_break) {
                    // Break at the last space: the row keeps everything up to and including it,
                    // and what followed moves down. With wrap 10 and 1-point glyphs, after aaaa
                    // and a space x is 5; a sixth b would reach 11, so the row ends at byte 5 with
                    // width 5, and x becomes 10 - 5 = 5 before that b is added.
                    finish_row(*last_break, false, x_at_break, h_at_break, run.size);
                    x -= x_at_break;
                    h_row = h_after_break;
                    row_has_glyphs = glyphs_after_break;
                } else {
                    // No space in the row, so the word is cut before this character.
                    finish_row(here, false, x, h_row, run.size);
                    x = 0.0f;
                    h_row = 0.0f;
                    row_has_glyphs = false;
                }
            }
            x += a;
            h_row = std::max(h_row, run.size);
            h_after_break = std::max(h_after_break, run.size);
            glyphs_after_break = true;
            row_has_glyphs = true;
            if (c == ' ') {
                // A break falls after each space, so a wrapped row starts at the following byte.
                last_break = after;
                x_at_break = x;
                h_at_break = h_row;
                h_after_break = 0.0f;
                glyphs_after_break = false;
            }
        }
        run_base += run.text.size();
    }
    // The last row is always added, so even an empty job has one row, sized by the last run or 0
    // with no runs; next is not used after it.
    finish_row(0, false, x, h_row, job.runs.empty() ? 0.0f : job.runs.back().size);
    layout.height = y;
    rows.finish(y);
    return layout;
}

std::pair<std::size_t, std::size_t> rows_between(const TextLayout& layout, float top, float bottom) {
    const std::size_t first = layout.rows.first_ending_after(top);
    // last is never below first, so a band whose bottom is above its top gives an empty range.
    const std::size_t last = std::max(first, layout.rows.first_starting_at(bottom));
    return {first, last};
}

}  // namespace orlune
