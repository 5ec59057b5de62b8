#pragma once
// Colours that several markup tests write their expectations in.
#include "app/model/color.h"

namespace orlune {

inline constexpr Color kRed{255, 0, 0, 255};
inline constexpr Color kGreen{0, 255, 0, 255};

}  // namespace orlune
