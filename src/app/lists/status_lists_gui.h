#pragma once
// The list boxes of the side panels, drawn with the toolkit. Drawing code only.
#include "app/gui/gui_frame.h"
#include "app/gui/whole_rows_clip.h"
#include "app/lists/status_lists.h"

namespace orlune {

// A title over the text, the whole at least `min_height` tall so the boxes
// below never move when a list empties or fills.
// In the accessibility tree: a group named by the title, a label per line.
void draw_list_box(const ClientApp& app, GuiFrame& gui, const ListBox& box, WholeRowsClip* rows = nullptr);
// The line between two boxes.
void list_separator();
// The right side panel's contents: the four boxes in one scroll area.
void draw_status_lists(const ClientApp& app, GuiFrame& gui);
// The left side panel's lists in the current window: the connection's state,
// then the players online and the group.
void draw_left_lists(const ClientApp& app, GuiFrame& gui);

}  // namespace orlune
