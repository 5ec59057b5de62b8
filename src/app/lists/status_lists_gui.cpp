#include "app/lists/status_lists_gui.h"

#include <imgui.h>

#include "app/boxes/boxes_gui.h"
#include "app/client_app.h"
#include "app/frame/layout_job_gui.h"

namespace orlune {

void draw_list_box(const ClientApp& app, const GuiFonts& fonts, const ListBox& box) {
    ImGui::BeginGroup();
    const float top = ImGui::GetCursorPosY();
    const ImVec4 text_colour = ImGui::GetStyleColorVec4(ImGuiCol_Text);
    LayoutJob title;
    title.runs.push_back(TextRun{box.title, FontFamily::Proportional, app.font_size,
                                 Color{static_cast<std::uint8_t>(text_colour.x * 255.0f + 0.5f),
                                       static_cast<std::uint8_t>(text_colour.y * 255.0f + 0.5f),
                                       static_cast<std::uint8_t>(text_colour.z * 255.0f + 0.5f),
                                       static_cast<std::uint8_t>(text_colour.w * 255.0f + 0.5f)},
                                 std::nullopt, false, std::nullopt});
    title.wrap_width = ImGui::GetContentRegionAvail().x;
    draw_layout_job(fonts, title);
    draw_panel_text(app, fonts, box.text);
    if (ImGui::GetCursorPosY() < top + box.min_height) {
        ImGui::SetCursorPosY(top + box.min_height);
        ImGui::Dummy(ImVec2(1.0f, 0.0f));
    }
    ImGui::EndGroup();
}

void list_separator() {
    const float half = kListSeparatorSpacing / 2.0f;
    ImGui::Dummy(ImVec2(0.0f, half));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, half));
}

void draw_status_lists(const ClientApp& app, const GuiFonts& fonts) {
    ImGui::BeginChild("##listes", ImVec2(0.0f, 0.0f), false);
    bool first = true;
    for (const auto& box : right_panel_boxes(app)) {
        if (!first) list_separator();
        first = false;
        draw_list_box(app, fonts, box);
    }
    ImGui::EndChild();
}

}  // namespace orlune
