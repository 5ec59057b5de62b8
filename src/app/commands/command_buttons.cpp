/*
 * Works out the narrow window's command-button geometry from widths alone. button_row_layout
 * splits the row between a left block and the fixed-width pad. command_grid takes that block's
 * width and the widest label and chooses how many buttons share a line. spoken_label gives screen
 * readers full words for the pad's compass buttons.
 */
#include "app/commands/command_buttons.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace orlune {

// Matches on the command text, so the one-letter pad labels N, S, E and O are spoken as full
// words; every other button keeps its own label.
const char* spoken_label(const CommandButton& button) {
    const std::string_view text = button.text;
    if (text == "nord") return "Nord";
    if (text == "sud") return "Sud";
    if (text == "est") return "Est";
    if (text == "ouest") return "Ouest";
    return button.label;
}

ButtonRowLayout button_row_layout(float available_width) {
    const float s = kButtonSpacing;
    ButtonRowLayout layout;
    // The pad and three spacings are taken off the row: a row of 400 gives 400 − 140 − 12 = 248,
    // and any row narrower than 152 clamps to zero.
    layout.block_width = std::max(0.0f, available_width - kPadWidth - 3.0f * s);
    layout.gap = std::round(s * 32.0f) / 32.0f;
    layout.button_width = std::max((layout.block_width - 2.0f * s) / 3.0f, kButtonMinWidth);
    // As many as fit with the spacing between them, at least one.
    layout.per_line = std::max(1, static_cast<int>((layout.block_width + s + 0.01f) / (layout.button_width + s)));
    layout.per_line = std::min(layout.per_line, 3);
    return layout;
}

CommandGrid command_grid(float block_width, float widest_label) {
    const float s = kButtonSpacing;
    const int count = static_cast<int>(kCommandButtons.size());
    const float needed = std::max(kButtonMinWidth, widest_label);
    auto lines_of = [count](int per_line) { return (count + per_line - 1) / per_line; };
    // Lines of 40 with 4 between them: three lines take 3 × 40 + 2 × 4 = 128, exactly the pad's
    // height, so ten buttons settle at four to a line.
    auto height_of = [s](int lines) { return static_cast<float>(lines) * kButtonHeight + static_cast<float>(lines - 1) * s; };
    // The fewest to a line that keeps the block within the pad's height...
    int per_line = 1;
    while (height_of(lines_of(per_line)) > kButtonBlockHeight && per_line < count) ++per_line;
    // ...or fewer, when their labels would not fit.
    auto width_of = [&](int n) { return (block_width - static_cast<float>(n - 1) * s) / static_cast<float>(n); };
    while (per_line > 1 && width_of(per_line) < needed) --per_line;
    CommandGrid grid;
    grid.per_line = per_line;
    grid.button_width = std::max(width_of(per_line), kButtonMinWidth);
    // When fewer fit to a line the block grows: three to a line makes four lines, 172 high.
    grid.height = std::max(kButtonBlockHeight, height_of(lines_of(per_line)));
    return grid;
}

}  // namespace orlune
