/*
 * Hides rows cut by a scroll area's edges by narrowing, after the rows are drawn, the vertical
 * clip of the draw commands made since the WholeRowsClip was built, both in the window and in
 * child windows opened after it. The constructor marks where the area's commands and children
 * start; apply() computes the band with whole_rows_band and clips them.
 */
#include "app/gui/whole_rows_clip.h"

#include <algorithm>

#include <imgui_internal.h>

namespace orlune {
namespace {

void clip_commands(ImDrawList& list, int from, RowBand band) {
    for (int i = from; i < list.CmdBuffer.Size; ++i) {
        ImVec4& clip = list.CmdBuffer[i].ClipRect;
        // Clip rectangles are (x1, y1, x2, y2): only y1 and y2 change, and only ever inward.
        clip.y = std::max(clip.y, band.top);
        clip.w = std::min(clip.w, band.bottom);
    }
}

void clip_window(ImGuiWindow& window, RowBand band) {
    clip_commands(*window.DrawList, 0, band);
    // All of a child window's commands are clipped, and so are those of its own children.
    for (ImGuiWindow* child : window.DC.ChildWindows) clip_window(*child, band);
}

}  // namespace

WholeRowsClip::WholeRowsClip()
    : window_(ImGui::GetCurrentWindow()), draw_list_(ImGui::GetWindowDrawList()) {
    // What follows starts a command of its own, which apply() may clip.
    draw_list_->AddDrawCmd();
    first_command_ = draw_list_->CmdBuffer.Size - 1;
    first_child_ = window_->DC.ChildWindows.Size;
    view_ = RowBand{draw_list_->GetClipRectMin().y, draw_list_->GetClipRectMax().y};
}

void WholeRowsClip::apply() {
    const RowBand band = whole_rows_band(rows_, view_);
    clip_commands(*draw_list_, first_command_, band);
    for (int i = first_child_; i < window_->DC.ChildWindows.Size; ++i) clip_window(*window_->DC.ChildWindows[i], band);
    // Drawing after this keeps the area's own clip.
    draw_list_->AddDrawCmd();
}

}  // namespace orlune
