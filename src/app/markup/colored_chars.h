#pragma once
#include <string_view>
#include <vector>

#include "app/model/color.h"

namespace orlune {

struct ColoredChar {
    char32_t ch = 0;
    Color color;
    bool operator==(const ColoredChar&) const = default;
};

// One pair per character of the visible text of a marked-up line, in order.
// Only colour parts of a block count (parts with ":" are skipped); an invalid
// colour falls back to `foreground`. Markers give no pairs.
std::vector<ColoredChar> parse_colored_chars(Color foreground, std::string_view line);

}  // namespace orlune
