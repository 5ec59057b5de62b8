#pragma once
// Styled runs broken into rows, without the GUI toolkit: the glyph advances
// come from the caller. A row is a byte range over the runs, so a laid-out
// text costs a few numbers per row however long the text is.
#include <cstddef>
#include <cstdint>
#include <iterator>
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

// The rows of a laid-out text. A text of short lines has about as many rows
// as bytes, so each is kept in 12 bytes: where it starts in the whole text,
// its top and its width. Its end is where the next one starts (less the line
// feed between them), its height the next one's top less its own; the
// runs' starts turn a place in the whole text back into a TextPos.
class TextRows {
public:
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    TextRow operator[](std::size_t index) const;
    TextRow front() const { return (*this)[0]; }
    TextRow back() const { return (*this)[size() - 1]; }

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TextRow;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TextRow;
        const_iterator(const TextRows* rows, std::size_t index) : rows_(rows), index_(index) {}
        TextRow operator*() const { return (*rows_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const TextRows* rows_;
        std::size_t index_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // The first row whose bottom is below `y`, and the first whose top is at or below it.
    std::size_t first_ending_after(float y) const;
    std::size_t first_starting_at(float y) const;

    // What the rows hold in memory, in bytes.
    std::size_t memory_bytes() const;

private:
    friend class RowsBuilder;
    TextPos pos_at(std::uint32_t offset) const;
    float bottom_of(std::size_t index) const;

    struct Packed {
        std::uint32_t begin = 0;  // the top bit: a line feed ends the row before
        float top = 0.0f;
        float width = 0.0f;
    };
    std::vector<Packed> rows_;
    std::vector<std::uint32_t> run_starts_;  // each run's first byte in the whole text, then its end
    float height_ = 0.0f;
};

struct TextLayout {
    TextRows rows;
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
// largest run, the first at least the job's first-row height. Only the
// first kMaxLaidOutBytes of a job are laid out (far beyond any text kept).
inline constexpr std::size_t kMaxLaidOutBytes = (std::size_t{1} << 31) - 1;
TextLayout lay_out_text(const LayoutJob& job, const GlyphAdvances& advances);

// The rows that meet the band [top, bottom), as an index range.
std::pair<std::size_t, std::size_t> rows_between(const TextLayout& layout, float top, float bottom);

}  // namespace orlune
