#pragma once
// The panels and the floating windows of one frame. Drawing code only.
#include "app/gui/gui_frame.h"

namespace orlune {

// What a frame draws once the steps before the panels have run: the
// panels, the steps after them (speech), the live region and the floating
// windows, in that order. The window's loop and the headless tests both
// call this one function, so neither can drift from the other.
void draw_frame(ClientApp& app, FramePlan& plan, GuiFrame& gui);

// The journal window (when open) and the panels, in their fixed order.
void draw_panels(ClientApp& app, FramePlan& plan, GuiFrame& gui);
// The floating windows and the alarm overlay, after speech.
void draw_overlays(ClientApp& app, FramePlan& plan, GuiFrame& gui);
// The live-region nodes and the notices, once speech has filled them.
void add_live_region_nodes(const ClientApp& app, A11yTree& tree);

}  // namespace orlune
