#pragma once
// The panels and the floating windows of one frame. Drawing code only.
#include "app/gui/gui_frame.h"

namespace orlune {

// The journal window (when open) and the panels, in their fixed order.
void draw_panels(ClientApp& app, FramePlan& plan, GuiFrame& gui);
// The floating windows and the alarm overlay, after speech.
void draw_overlays(ClientApp& app, FramePlan& plan, GuiFrame& gui);
// The live-region nodes and the notices, once speech has filled them.
void add_live_region_nodes(const ClientApp& app, A11yTree& tree);

}  // namespace orlune
