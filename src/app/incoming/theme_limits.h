#pragma once
// The range of theme numbers the window can draw with. A size outside it
// would stop the toolkit (a scale of zero or below) or leave a window with
// nothing readable in it. At the largest, the smallest window still shows
// the top bar, the prompt, the input line with its hint and a few rows of
// the journal, and the fonts baked at that size (and half as large again)
// stay within a texture any driver takes.
#include <optional>

namespace orlune {

inline constexpr float kMinFontSize = 6.0f;
inline constexpr float kMaxFontSize = 40.0f;

// The size brought into range; nothing when it is not a number at all.
std::optional<float> sane_font_size(float size);

}  // namespace orlune
