#pragma once
// Places the next floating window inside the main window: at its first
// place on first use, and back inside whenever it (or the main window's
// shrinking) has left part of it outside. Call before the window's Begin.
#include "app/gui/floating_window.h"

namespace orlune {

void keep_next_window_inside(const char* name, FloatingRect first, float main_width, float main_height,
                             float min_width, float min_height);

}  // namespace orlune
