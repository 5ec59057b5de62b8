#pragma once
// Contrast between a text colour and what it is drawn on, as WCAG measures
// it (1:1 to 21:1), and the nearest colour of the same hue that reaches a
// given ratio, as terminals' "minimum contrast" does.
#include "app/model/color.h"

namespace orlune {

// What the client draws itself reads at this ratio; a server's colour at
// least at the lower one, which keeps its hue recognisable.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kServerColorContrast = 3.0;
// Icons and other shapes that carry meaning.
inline constexpr double kGraphicContrast = 3.0;

// Relative luminance of an opaque colour, 0 to 1.
double relative_luminance(Color c);
// A translucent text is blended over the (opaque) background first.
double contrast_ratio(Color text, Color background);
// The colour itself when it reaches the ratio; else mixed with white (or
// black) just enough, which keeps its hue, and made opaque when even the
// mix is not enough while translucent.
Color with_min_contrast(Color text, Color background, double ratio);

}  // namespace orlune
