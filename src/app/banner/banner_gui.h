#pragma once
// The top bar's drawing. Drawing code only.
#include "app/gui/gui_frame.h"
#include "app/model/panel_plan.h"

namespace orlune {

// The content height the banner needs at this panel width.
float banner_height(const ClientApp& app, const PanelPlan& panels, const GuiFonts& fonts, float width);
// Draws into the current (top) panel; true when the disconnect button was used.
bool draw_banner(ClientApp& app, const PanelPlan& panels, GuiFrame& gui);

}  // namespace orlune
