#pragma once
// The two theme values that markup layout depends on.
#include "app/model/color.h"

namespace orlune {

struct MarkupStyle {
    float font_size = 15.0f;
    Color foreground{224, 224, 224, 255};
};

}  // namespace orlune
