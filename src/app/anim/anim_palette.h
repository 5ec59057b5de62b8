#pragma once
// The colours an animated block draws with, from its parameters, with the
// fallbacks for missing or invalid colour texts.
#include <array>
#include <vector>

#include "app/model/color.h"
#include "protocol/messages.h"

namespace orlune {

std::array<Color, 6> default_anim_palette();

struct AnimColors {
    std::vector<Color> palette;  // never empty
    Color from;                  // color_from, else the foreground
    Color to;                    // color_to, else opaque white
    bool from_given = false;     // color_from present and valid
};

// At least two valid `colors` give the palette; else a valid from/to pair;
// else the one valid entry of `colors`; else the six default colours.
AnimColors anim_colors(const proto::AnimParams& params, Color foreground);

// The palette read at f in [0, 1): each colour fades into the next, the
// last into the first.
Color palette_blend(const std::vector<Color>& palette, double f);

}  // namespace orlune
