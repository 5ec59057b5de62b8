/*
 * Brings a theme's font size into the drawable range and rejects NaN outright.
 */
#include "app/incoming/theme_limits.h"

#include <algorithm>
#include <cmath>

namespace orlune {

std::optional<float> sane_font_size(float size) {
    if (std::isnan(size)) return std::nullopt;
    return std::clamp(size, kMinFontSize, kMaxFontSize);
}

}  // namespace orlune
