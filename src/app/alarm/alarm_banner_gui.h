#pragma once
// The alarm banner's drawing. Drawing code only.
#include "app/gui/gui_frame.h"

namespace orlune {

// Draws the overlay; true when the player stopped the alarms (click, or
// Enter or Space on the button once Escape brought the keyboard there).
bool draw_alarm_banner(ClientApp& app, const FramePlan& plan, GuiFrame& gui);

}  // namespace orlune
