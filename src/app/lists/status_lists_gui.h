#pragma once
// The list boxes of the side panels, drawn with the toolkit. Drawing code only.
#include <vector>

#include <imgui.h>

#include "app/gui/gui_frame.h"
#include "app/lists/status_lists.h"
#include "app/lists/whole_rows.h"

namespace orlune {

// The rows drawn in the current window's scroll area, and at the end the
// clip that hides those its edges cut. Made right after the area begins,
// applied before it ends.
class WholeRowsClip {
public:
    WholeRowsClip();
    // A row drawn, in screen points.
    void add(float top, float bottom) { rows_.push_back(RowBand{top, bottom}); }
    // The area's visible band, in screen points: only rows that meet it count.
    RowBand view() const { return view_; }
    void apply();

private:
    ImDrawList* draw_list_;
    int first_command_;
    RowBand view_;
    std::vector<RowBand> rows_;
};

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
