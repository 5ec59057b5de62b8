#pragma once
// The welcome screen and its news panel. Drawing code only.
#include "app/gui/gui_frame.h"

namespace orlune {

void draw_welcome(ClientApp& app, FramePlan& plan, GuiFrame& gui);
void draw_news(ClientApp& app, const FramePlan& plan, GuiFrame& gui);

}  // namespace orlune
