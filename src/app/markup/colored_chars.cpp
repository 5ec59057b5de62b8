/*
 * Turns a marked-up line into per-character colour pairs. BlockScanner yields the complete blocks
 * in order; the bytes between blocks are decoded in the foreground colour, and each block's
 * content in the colour its attributes pick. The markers themselves add nothing.
 */
#include "app/markup/colored_chars.h"

#include "app/markup/block_scanner.h"
#include "common/text.h"

namespace orlune {
namespace {

void push_chars(std::vector<ColoredChar>& out, std::string_view text, Color color) {
    for (char32_t c : to_u32(text)) out.push_back(ColoredChar{c, color});
}

// Reads the "|"-separated parts left to right. Each part without ":" replaces the colour, so the
// last colour part wins, and one that fails to parse resets to foreground: "#f00|bad" gives
// foreground.
Color block_color(Color foreground, std::string_view attributes) {
    Color color = foreground;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = attributes.find('|', start);
        const std::string_view part = attributes.substr(start, bar == std::string_view::npos ? bar : bar - start);
        if (part.find(':') == std::string_view::npos) color = parse_css_color(part).value_or(foreground);
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return color;
}

}  // namespace

std::vector<ColoredChar> parse_colored_chars(Color foreground, std::string_view line) {
    std::vector<ColoredChar> out;
    out.reserve(line.size());
    std::size_t pos = 0;
    BlockScanner scanner(line);
    while (const auto block = scanner.next()) {
        push_chars(out, line.substr(pos, block->start - pos), foreground);
        push_chars(out, block->content, block_color(foreground, block->attributes));
        // pos jumps past "&ECL", so the next gap of plain text starts right after the block.
        pos = block->end;
    }
    // The tail after the last block, or the whole line when no block completed, incomplete markers
    // included.
    push_chars(out, line.substr(pos), foreground);
    return out;
}

}  // namespace orlune
