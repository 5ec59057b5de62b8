/*
 * Splits a panel text into lines with counted leading spaces, turns a count into an indent, and
 * finds the laid-out lines inside a vertical band. The band search expects lines in order of
 * increasing top, stacked one under the other.
 */
#include "app/gui/panel_text.h"

#include <algorithm>
#include <cmath>

#include "app/markup/leading_spaces.h"

namespace orlune {

std::vector<PanelLine> panel_lines(std::string_view text) {
    std::vector<PanelLine> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t feed = text.find('\n', start);
        // When no line feed is left, npos as the count takes everything from start to the end of
        // the text.
        const std::string_view line = text.substr(start, feed == std::string_view::npos ? feed : feed - start);
        auto [count, rest] = split_leading_spaces(line);
        lines.push_back(PanelLine{count, std::move(rest)});
        if (feed == std::string_view::npos) break;
        start = feed + 1;
    }
    return lines;
}

float panel_indent(std::size_t spaces, float space_width, float item_spacing) {
    const float x = std::max(0.0f, static_cast<float>(spaces) * space_width - item_spacing);
    // Example: 4 spaces of 7.2 with spacing 8 give 20.8, and 20.8 × 32 = 665.6 rounds to 666, so
    // the indent is 20.8125.
    return std::round(x * 32.0f) / 32.0f;
}

bool PanelTextKey::operator==(const PanelTextKey& other) const {
    // Of the style, only the font size and the foreground colour take part in the comparison.
    return text == other.text && width == other.width && style.font_size == other.style.font_size &&
           style.foreground == other.style.foreground && fonts_size == other.fonts_size &&
           space_width == other.space_width && item_spacing == other.item_spacing;
}

std::pair<std::size_t, std::size_t> panel_lines_between(const PanelForm& form, float top, float bottom) {
    const auto& lines = form.lines;
    const auto first = std::partition_point(lines.begin(), lines.end(),
                                            [&](const PanelFormLine& l) { return l.top + l.height <= top; });
    const auto end = std::partition_point(first, lines.end(), [&](const PanelFormLine& l) { return l.top < bottom; });
    return {static_cast<std::size_t>(first - lines.begin()), static_cast<std::size_t>(end - lines.begin())};
}

}  // namespace orlune
