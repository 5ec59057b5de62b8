#pragma once
// The rows drawn in the current window's scroll area, and at the end the
// clip that hides those its edges cut, in the window and in the child
// windows drawn inside it meanwhile (a text field is one). Made right after
// the area begins, applied before it ends. Drawing code only.
#include <vector>

#include <imgui.h>

#include "app/gui/whole_rows.h"

struct ImGuiWindow;

namespace orlune {

class WholeRowsClip {
public:
    WholeRowsClip();
    // A row drawn, in screen points.
    void add(float top, float bottom) { rows_.push_back(RowBand{top, bottom}); }
    // The area's visible band, in screen points: only rows that meet it count.
    RowBand view() const { return view_; }
    void apply();

private:
    ImGuiWindow* window_;
    ImDrawList* draw_list_;
    int first_command_;
    int first_child_;
    RowBand view_;
    std::vector<RowBand> rows_;
};

}  // namespace orlune
