#pragma once
// The theme values that markup layout depends on.
#include <optional>

#include "app/model/color.h"

namespace orlune {

struct MarkupStyle {
    float font_size = 15.0f;
    Color foreground{224, 224, 224, 255};
    // What the text lands on: the server's colours are brought to a readable
    // contrast against it. Absent: taken as sent.
    std::optional<Color> background = std::nullopt;
};

}  // namespace orlune
