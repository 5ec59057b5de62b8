/*
 * Clamps a floating window's rectangle to the main window, size first and then position. Because
 * the size is held to the main window, the position's upper bound never goes below zero.
 */
#include "app/gui/floating_window.h"

#include <algorithm>

namespace orlune {

FloatingRect keep_inside(FloatingRect r, float main_width, float main_height, float min_width, float min_height) {
    const float w = std::max(main_width, 0.0f);
    const float h = std::max(main_height, 0.0f);
    r.width = std::clamp(r.width, std::min(min_width, w), w);
    r.height = std::clamp(r.height, std::min(min_height, h), h);
    r.x = std::clamp(r.x, 0.0f, w - r.width);
    r.y = std::clamp(r.y, 0.0f, h - r.height);
    return r;
}

}  // namespace orlune
