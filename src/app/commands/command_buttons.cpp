#include "app/commands/command_buttons.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace orlune {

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
    layout.block_width = std::max(0.0f, available_width - kPadWidth - 3.0f * s);
    layout.gap = std::round(s * 32.0f) / 32.0f;
    layout.button_width = std::max((layout.block_width - 2.0f * s) / 3.0f, kButtonMinWidth);
    // As many as fit with the spacing between them, at least one.
    layout.per_line = std::max(1, static_cast<int>((layout.block_width + s + 0.01f) / (layout.button_width + s)));
    layout.per_line = std::min(layout.per_line, 3);
    return layout;
}

}  // namespace orlune
