#include "app/lists/status_lists_gui.h"

#include <map>
#include <string>

#include <imgui.h>

#include "app/client_app.h"
#include "app/gui/boxes_gui.h"
#include "app/gui/kept_form.h"
#include "app/gui/layout_job_gui.h"

namespace orlune {

void draw_list_box(const ClientApp& app, GuiFrame& gui, const ListBox& box) {
    const GuiFonts& fonts = gui.fonts;
    const std::uint64_t group = a11y_id("liste", a11y_id(box.title));
    const std::size_t group_at = gui.tree.nodes.size();
    gui.tree.add(a11y_node(group, a11y_id("window"), A11yRole::Group, box.title));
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
    // Each box keeps its laid-out text until the list, the width or the
    // style change; the titles are fixed, so the boxes are few.
    static std::map<std::string, KeptForm<PanelTextKey, PanelForm>> kept;
    const PanelTextKey key = panel_text_key(app, fonts, box.text);
    const PanelForm& form = kept[box.title].get(key, [&] { return make_panel_form(app, fonts, box.text, key); });
    draw_panel_form(fonts, form, PanelTextNodes{gui.tree, group});
    if (ImGui::GetCursorPosY() < top + box.min_height) {
        ImGui::SetCursorPosY(top + box.min_height);
        ImGui::Dummy(ImVec2(1.0f, 0.0f));
    }
    ImGui::EndGroup();
    const ImVec2 at = ImGui::GetItemRectMin();
    const ImVec2 size = ImGui::GetItemRectSize();
    gui.tree.nodes[group_at].bounds = {at.x, at.y, size.x, size.y};
}

void list_separator() {
    const float half = kListSeparatorSpacing / 2.0f;
    ImGui::Dummy(ImVec2(0.0f, half));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, half));
}

void draw_status_lists(const ClientApp& app, GuiFrame& gui) {
    ImGui::BeginChild("##listes", ImVec2(0.0f, 0.0f), false);
    bool first = true;
    for (const auto& box : right_panel_boxes(app)) {
        if (!first) list_separator();
        first = false;
        draw_list_box(app, gui, box);
    }
    ImGui::EndChild();
}

}  // namespace orlune
