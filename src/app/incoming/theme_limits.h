#pragma once
// The range of theme numbers the window can draw with. A size outside it
// would stop the toolkit (a scale of zero or below) or leave a window with
// nothing readable in it.
#include <optional>

namespace orlune {

inline constexpr float kMinFontSize = 6.0f;
inline constexpr float kMaxFontSize = 96.0f;

// The size brought into range; nothing when it is not a number at all.
std::optional<float> sane_font_size(float size);

}  // namespace orlune
