/*
 * Measures the journal in characters and rows, so the view can size its text columns and centre
 * the journal without a window. measure_lines() counts an entry's rows and its widest line of
 * plain text. centered_margins() sums these over all entries and turns them into points with the
 * space width and row height.
 */
#include "app/journal/journal_layout.h"

#include <algorithm>
#include <cmath>

#include "app/anim/anim_layout.h"
#include "app/markup/strip_formatting.h"
#include "common/text.h"

namespace orlune {
namespace {

// Margins are rounded to a 32nd of a point: 10.3 becomes 330/32 = 10.3125.
float round_to_32nd(float v) { return std::round(v * 32.0f) / 32.0f; }

}  // namespace

std::optional<std::uint16_t> text_columns_for(float available_width, float space_width) {
    // The negated test also turns away a space width that is not a number.
    if (!(space_width > 0.0f)) return std::nullopt;
    double n = std::floor(static_cast<double>(available_width) / space_width);
    // Negative widths give zero, and very wide ones stop at the largest 16-bit count.
    n = std::clamp(n, 0.0, 65535.0);
    auto columns = static_cast<std::uint16_t>(n);
    // One column is kept free: 100 points at a space width of 8 fit 12 columns, and 11 are
    // returned. Zero stays zero.
    if (columns != 0) --columns;
    return columns;
}

LineMeasure measure_lines(const Entry& entry) {
    LineMeasure m;
    // `stripped` is declared out here so that `plain` can still view it in the loop below.
    std::string stripped;
    std::string_view plain;
    if (const auto* text = std::get_if<TextEntry>(&entry)) {
        // A text without markers is measured where it lies.
        if (may_hold_formatting(text->text)) {
            stripped = strip_formatting(text->text);
            plain = stripped;
        } else {
            plain = text->text.view();
        }
        // Rows come from the raw text's lines, while the widest line comes from the plain text. An
        // empty text still counts as one row.
        m.rows = std::max<std::size_t>(split_lines(text->text).size(), 1);
    } else {
        const auto& anim = std::get<AnimEntry>(entry);
        stripped = strip_formatting(anim_plain_lines(anim.spec));
        plain = stripped;
        m.rows = std::max<std::size_t>(anim.spec.lines.size(), 1);
    }
    for (auto line : split_lines(plain)) m.widest = std::max(m.widest, char_count(line));
    return m;
}

JournalMargins centered_margins(const std::deque<Entry>& journal, float available_width, float available_height,
                                float space_width, float row_height) {
    std::vector<LineMeasure> measures;
    measures.reserve(journal.size());
    for (const auto& entry : journal) measures.push_back(measure_lines(entry));
    return centered_margins(measures, available_width, available_height, space_width, row_height);
}

JournalMargins centered_margins(const std::vector<LineMeasure>& entries, float available_width,
                                float available_height, float space_width, float row_height) {
    std::size_t widest = 0;
    std::size_t rows = 0;
    for (const auto& m : entries) {
        widest = std::max(widest, m.widest);
        rows += m.rows;
    }
    JournalMargins margins;
    // The block is never wider than the space it is centred in, so the left margin is never
    // negative. With 40 characters at 8 points in 400 points, the block is 320 wide and the left
    // margin 40.
    const float block_width = std::min(space_width * static_cast<float>(widest), available_width);
    margins.left = round_to_32nd(std::max(0.0f, (available_width - block_width) / 2.0f));
    // Spacing goes only between neighbouring entries. Three entries with ten rows in all at 16
    // points give 160 + 40 = 200, so in 300 points the top margin is 50.
    const float gaps = entries.empty() ? 0.0f : kEntrySpacing * static_cast<float>(entries.size() - 1);
    const float total = row_height * static_cast<float>(rows) + gaps;
    margins.top = round_to_32nd(std::max(0.0f, (available_height - total) / 2.0f));
    return margins;
}

}  // namespace orlune
