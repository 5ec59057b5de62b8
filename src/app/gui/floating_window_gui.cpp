#include "app/gui/floating_window_gui.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace orlune {

void keep_next_window_inside(const char* name, FloatingRect first, float main_width, float main_height,
                             float min_width, float min_height) {
    // Where the window is now: alive this run, else as the toolkit
    // remembered it from the last one, else its first place.
    FloatingRect now = first;
    ImGuiCond cond = ImGuiCond_FirstUseEver;
    if (const ImGuiWindow* w = ImGui::FindWindowByName(name)) {
        now = {w->Pos.x, w->Pos.y, w->SizeFull.x, w->SizeFull.y};
        cond = ImGuiCond_Always;
    } else if (const ImGuiWindowSettings* s = ImGui::FindWindowSettings(ImHashStr(name))) {
        now = {static_cast<float>(s->Pos.x), static_cast<float>(s->Pos.y), static_cast<float>(s->Size.x),
               static_cast<float>(s->Size.y)};
        cond = ImGuiCond_Always;
    }
    const FloatingRect kept = keep_inside(now, main_width, main_height, min_width, min_height);
    if (cond == ImGuiCond_Always && kept == now) return;
    ImGui::SetNextWindowPos(ImVec2(kept.x, kept.y), cond);
    ImGui::SetNextWindowSize(ImVec2(kept.width, kept.height), cond);
}

}  // namespace orlune
