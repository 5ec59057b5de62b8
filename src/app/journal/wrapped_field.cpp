/*
 * Lays the text out as one wrapped run and indexes the rows so that character offsets map to rows
 * and x positions. Each row keeps its first character, its byte offset and whether it starts a
 * line, and line_first_row_ maps line numbers to rows. Lookups binary-search these tables, and x
 * positions are summed from glyph advances along a row's bytes.
 */
#include "app/journal/wrapped_field.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/a11y/journal_words.h"

namespace orlune {

WrappedField::WrappedField(std::string_view text, TextRun style, float width, const GlyphAdvances& advances)
    : row_height_(style.size) {
    style.text.assign(text);
    job_.wrap_width = width;
    job_.runs.push_back(std::move(style));
    layout_ = lay_out_text(job_, advances);
    const std::string& t = job_.runs.front().text;
    const char* end = t.data() + t.size();
    rows_.reserve(layout_.rows.size());
    std::size_t byte = 0;
    std::size_t chars = 0;
    // Walks the UTF-8 forward from where it stopped, so the row starts, which come in order,
    // become character counts in one pass over the text.
    const auto count_to = [&](std::size_t to) {
        while (byte < to) {
            unsigned c = 0;
            byte += static_cast<std::size_t>(decode_utf8_char(t.data() + byte, end, c));
            ++chars;
        }
    };
    for (const TextRow row : layout_.rows) {
        const std::size_t begin = row.begin.run == 0 ? row.begin.byte : t.size();
        count_to(begin);
        // A row starts a line when it is the first, or when the byte before it is a line feed; a
        // wrapped continuation does not.
        const bool starts_line = rows_.empty() || (begin > 0 && t[begin - 1] == '\n');
        if (starts_line) line_first_row_.push_back(static_cast<std::uint32_t>(rows_.size()));
        rows_.push_back(Row{static_cast<std::uint32_t>(chars), static_cast<std::uint32_t>(begin), starts_line});
    }
    count_to(t.size());
    characters_ = chars;
}

std::size_t WrappedField::row_of(std::size_t index) const {
    // upper_bound finds the first row starting after index, and the row before it holds the caret.
    // With rows starting at 0 and 10, index 10 gives row 1, so a caret at a wrap stands at the
    // next row's start.
    const auto after = std::upper_bound(rows_.begin(), rows_.end(), std::min(index, characters_),
                                        [](std::size_t i, const Row& row) { return i < row.first_char; });
    return after == rows_.begin() ? 0 : static_cast<std::size_t>(after - rows_.begin()) - 1;
}

bool WrappedField::wraps(std::size_t row) const { return row + 1 < rows_.size() && !rows_[row + 1].starts_line; }

std::size_t WrappedField::row_end(std::size_t row) const {
    if (row + 1 >= rows_.size()) return characters_;
    const Row& next = rows_[row + 1];
    // Before a line feed the row ends one character earlier, so the caret never stands after the
    // feed on this row: a next line starting at 11 gives 10.
    return next.starts_line ? next.first_char - 1 : next.first_char;
}

std::size_t WrappedField::line_of_row(std::size_t row) const {
    const auto after = std::upper_bound(line_first_row_.begin(), line_first_row_.end(), row);
    return after == line_first_row_.begin() ? 0 : static_cast<std::size_t>(after - line_first_row_.begin()) - 1;
}

float WrappedField::x_at(std::size_t row, std::size_t index, const GlyphAdvances& advances) const {
    const TextRun& run = job_.runs.front();
    const char* p = run.text.data() + rows_[row].byte;
    const char* end = run.text.data() + run.text.size();
    float x = 0.0f;
    for (std::size_t k = rows_[row].first_char; k < index && p < end; ++k) {
        unsigned c = 0;
        p += decode_utf8_char(p, end, c);
        x += advances.advance(run, c);
    }
    return x;
}

FieldPoint WrappedField::caret_at(std::size_t index, const GlyphAdvances& advances) const {
    if (rows_.empty()) return {};
    const std::size_t row = row_of(index);
    return {x_at(row, std::min(index, row_end(row)), advances), row_height_ * static_cast<float>(row)};
}

std::size_t WrappedField::hit(FieldPoint point, const GlyphAdvances& advances) const {
    if (rows_.empty()) return 0;
    std::size_t row = 0;
    // Points above the text hit row 0, and points below the last row hit the last row.
    if (row_height_ > 0.0f && point.y > 0.0f) {
        row = std::min(static_cast<std::size_t>(point.y / row_height_), rows_.size() - 1);
    }
    const std::size_t first = rows_[row].first_char;
    std::size_t last = row_end(row);
    // On a wrapped row, row_end is the next row's first character, where row_of would put the
    // caret, so one place is stepped back to keep the click on this row.
    if (wraps(row) && last > first) --last;
    const TextRun& run = job_.runs.front();
    const char* p = run.text.data() + rows_[row].byte;
    const char* end = run.text.data() + run.text.size();
    float x = 0.0f;
    for (std::size_t k = first; k < last && p < end; ++k) {
        unsigned c = 0;
        p += decode_utf8_char(p, end, c);
        const float a = advances.advance(run, c);
        // The caret goes before a character when the point lies left of that character's middle.
        if (point.x < x + a / 2.0f) return k;
        x += a;
    }
    return last;
}

std::vector<SelectionSpan> WrappedField::selection(std::size_t from, std::size_t to, std::size_t first,
                                                   std::size_t last, const GlyphAdvances& advances) const {
    std::vector<SelectionSpan> spans;
    if (from > to) std::swap(from, to);
    if (from == to) return spans;
    last = std::min(last, rows_.size());
    for (std::size_t row = first; row < last; ++row) {
        const std::size_t b = rows_[row].first_char;
        const std::size_t e = row_end(row);
        const bool line_feed = row + 1 < rows_.size() && rows_[row + 1].starts_line;
        // A row is skipped when the selection ends before it or starts past its end, with the line
        // feed counted as part of the row.
        if (to <= b || from >= e + (line_feed ? 1 : 0)) continue;
        SelectionSpan span{row, x_at(row, std::max(from, b), advances), x_at(row, std::min(to, e), advances)};
        // to > e means the selection runs past the row's last caret place, over its line feed.
        if (line_feed && to > e) span.x1 += advances.advance(job_.runs.front(), ' ') / 2.0f;
        spans.push_back(span);
    }
    return spans;
}

std::pair<std::size_t, std::size_t> WrappedField::rows_between(float top, float bottom) const {
    if (row_height_ <= 0.0f) return {0, rows_.size()};
    const float count = static_cast<float>(rows_.size());
    const auto first = static_cast<std::size_t>(std::clamp(std::floor(top / row_height_), 0.0f, count));
    const auto last = static_cast<std::size_t>(std::clamp(std::ceil(bottom / row_height_), 0.0f, count));
    // Both ends are clamped to the row count: with a row height of 20, the band from 30 to 70
    // gives rows 1 to 4.
    return {first, std::max(first, last)};
}

std::pair<std::size_t, std::size_t> WrappedField::line_rows(std::size_t line) const {
    // A line past the last gives an empty range at the rows' end.
    if (line >= line_first_row_.size()) return {rows_.size(), rows_.size()};
    const std::size_t end = line + 1 < line_first_row_.size() ? line_first_row_[line + 1] : rows_.size();
    return {line_first_row_[line], end};
}

CharRange WrappedField::line_at(std::size_t index) const {
    if (rows_.empty()) return {};
    const auto [first, end] = line_rows(line_of_row(row_of(index)));
    // The end is the next line's first character, so the range takes in the line feed; the last
    // line ends at the text's end.
    return {rows_[first].first_char, end < rows_.size() ? rows_[end].first_char : characters_};
}

CharRange WrappedField::word_at(std::size_t index) const {
    if (rows_.empty()) return {};
    const std::size_t row = row_of(index);
    const auto [first, end] = line_rows(line_of_row(row));
    const std::size_t begin = rows_[first].first_char;
    const std::size_t stop = row_end(end - 1);  // the line's end, before its line feed
    if (begin == stop) return {begin, begin};
    const TextRun& run = job_.runs.front();
    std::u32string line;
    line.reserve(stop - begin);
    const char* p = run.text.data() + rows_[first].byte;
    const char* text_end = run.text.data() + run.text.size();
    for (std::size_t k = begin; k < stop && p < text_end; ++k) {
        unsigned c = 0;
        p += decode_utf8_char(p, text_end, c);
        line.push_back(static_cast<char32_t>(c));
    }
    // Words, spaces and the other characters each make runs of their own.
    const auto kind = [](char32_t c) { return is_journal_word_char(c) ? 0 : c == U' ' ? 1 : 2; };
    if (line.empty()) return {begin, begin};
    // The index is clamped to the line's last character, so a caret at the line's end picks the
    // run just before it.
    const std::size_t at = std::min(std::min(index, stop - 1) - begin, line.size() - 1);
    const int k = kind(line[at]);
    // The run grows both ways over neighbours of the same kind: in "ab, cd", starting from 'c'
    // gives "cd".
    std::size_t a = at;
    std::size_t b = at + 1;
    while (a > 0 && kind(line[a - 1]) == k) --a;
    while (b < line.size() && kind(line[b]) == k) ++b;
    return {begin + a, begin + b};
}

}  // namespace orlune
