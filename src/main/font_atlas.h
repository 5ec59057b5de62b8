#pragma once
#include "app/gui/gui_fonts.h"

namespace orlune {

// Rebuilds the toolkit's font atlas for a theme font size. Call between
// frames; the renderer's font texture must be made again afterwards.
GuiFonts build_font_atlas(float font_size);

}  // namespace orlune
