#pragma once
// The journal in the central panel and the journal window (F6). Drawing code only.
#include "app/gui/gui_frame.h"

namespace orlune {

void draw_journal_window(ClientApp& app, FramePlan& plan, GuiFrame& gui);
void draw_journal_view(ClientApp& app, FramePlan& plan, GuiFrame& gui);

}  // namespace orlune
