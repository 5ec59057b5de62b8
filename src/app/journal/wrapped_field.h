#pragma once
// The journal window's text as the eye sees it: each line wrapped at the
// field's width. The field itself keeps one line per entry, as the screen
// reader reads it, and its caret counts characters of that text; only where
// the caret, the selection and the mouse stand on screen goes through these
// rows. Made once per text and width, without the GUI toolkit.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "app/gui/text_layout.h"
#include "app/markup/layout_job.h"

namespace orlune {

// A place in the field, from the text's top-left corner, in points.
struct FieldPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The part of one row a selection covers.
struct SelectionSpan {
    std::size_t row = 0;
    float x0 = 0.0f;
    float x1 = 0.0f;
};

// A range of characters, end excluded.
struct CharRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const CharRange&) const = default;
};

class WrappedField {
public:
    WrappedField() = default;
    // `style` gives the font, size and colour; its text is `text`. Every row
    // is `style.size` high.
    WrappedField(std::string_view text, TextRun style, float width, const GlyphAdvances& advances);

    const LayoutJob& job() const { return job_; }
    const TextLayout& layout() const { return layout_; }
    std::size_t rows() const { return rows_.size(); }
    float row_height() const { return row_height_; }
    float height() const { return row_height_ * static_cast<float>(rows_.size()); }
    std::size_t characters() const { return characters_; }

    // The row a caret before character `index` stands on: at a wrap, the
    // start of the next row; before a line feed, the end of its own.
    std::size_t row_of(std::size_t index) const;
    // The caret's top-left corner.
    FieldPoint caret_at(std::size_t index, const GlyphAdvances& advances) const;
    // The caret place nearest to a point; a point past a wrapped row's end
    // stays on that row (before the character the row broke at).
    std::size_t hit(FieldPoint point, const GlyphAdvances& advances) const;
    // Where the selection [from, to) shows on the rows [first, last). A
    // selected line feed adds half a space, so a selected empty line shows.
    std::vector<SelectionSpan> selection(std::size_t from, std::size_t to, std::size_t first, std::size_t last,
                                         const GlyphAdvances& advances) const;
    // The rows that meet the band [top, bottom).
    std::pair<std::size_t, std::size_t> rows_between(float top, float bottom) const;
    // The rows of the text's line `line` (0 for the first), end excluded.
    std::pair<std::size_t, std::size_t> line_rows(std::size_t line) const;
    // What a double click selects: the word, or the run of other characters,
    // at `index`; and what a triple click selects: its line with its line feed.
    CharRange word_at(std::size_t index) const;
    CharRange line_at(std::size_t index) const;

private:
    struct Row {
        std::uint32_t first_char = 0;
        std::uint32_t byte = 0;
        bool starts_line = false;  // the first row, or one after a line feed
    };
    std::size_t row_end(std::size_t row) const;  // its last caret place, before a line feed
    bool wraps(std::size_t row) const;          // it ends without a line feed, and a row follows
    std::size_t line_of_row(std::size_t row) const;
    // The caret's x before `index`, on `row`, which holds it.
    float x_at(std::size_t row, std::size_t index, const GlyphAdvances& advances) const;

    LayoutJob job_;
    TextLayout layout_;
    std::vector<Row> rows_;
    std::vector<std::uint32_t> line_first_row_;
    std::size_t characters_ = 0;
    float row_height_ = 0.0f;
};

}  // namespace orlune
