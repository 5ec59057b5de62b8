#pragma once
// The book reader's floating window. Drawing code only.
#include "app/gui/gui_frame.h"

namespace orlune {

void draw_book_window(ClientApp& app, FramePlan& plan, GuiFrame& gui);

}  // namespace orlune
