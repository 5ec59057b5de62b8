/*
 * Draws the side-panel list boxes with the toolkit and records each one in the frame's
 * accessibility tree. draw_status_lists and draw_left_lists walk the boxes from status_lists.h,
 * put list_separator between them, and share one WholeRowsClip that collects the screen rows of
 * every title and every visible text line; apply runs once, after every box is drawn.
 * draw_list_box lays out the title each frame, but keeps each box's laid-out body in a static map
 * keyed by title and obtains it through KeptForm with panel_text_key. The group node is added
 * before drawing, and its bounds are filled in once the group's rectangle is known.
 */
#include "app/lists/status_lists_gui.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>

#include <imgui.h>

#include "app/client_app.h"
#include "app/gui/boxes_gui.h"
#include "app/gui/kept_form.h"
#include "app/gui/layout_job_gui.h"
#include "app/model/theme_palette.h"

namespace orlune {
namespace {

// The rows of a laid-out text drawn at `origin`.
void add_rows(WholeRowsClip* rows, const TextLayout& layout, ImVec2 origin) {
    // A null collector means no clipping rows are wanted, so nothing is recorded.
    if (!rows) return;
    // Row tops are relative to the layout, so they are shifted by the origin into screen space.
    for (const TextRow row : layout.rows) rows->add(origin.y + row.top, origin.y + row.top + row.height);
}

// A text in one colour at the cursor, as one item; its rows go to `rows`.
void list_label(const GuiFonts& fonts, const std::string& text, float size, Color color, float width,
                WholeRowsClip* rows) {
    LayoutJob job;
    job.runs.push_back(TextRun{text, FontFamily::Proportional, size, color, std::nullopt, false, std::nullopt});
    job.wrap_width = width;
    const TextLayout layout = lay_out_text(job, FontAdvances(fonts));
    // The cursor's screen position is where the text is drawn, so its rows are recorded there.
    add_rows(rows, layout, ImGui::GetCursorScreenPos());
    draw_text_layout(fonts, job, layout);
}

Color style_text_colour() {
    const ImVec4 c = ImGui::GetStyleColorVec4(ImGuiCol_Text);
    // Rounds each channel from the 0..1 range to the nearest byte: 0.5 gives 127.5 + 0.5,
    // truncated to 128.
    const auto channel = [](float v) { return static_cast<std::uint8_t>(v * 255.0f + 0.5f); };
    return Color{channel(c.x), channel(c.y), channel(c.z), channel(c.w)};
}

}  // namespace

void draw_list_box(const ClientApp& app, GuiFrame& gui, const ListBox& box, WholeRowsClip* rows) {
    const GuiFonts& fonts = gui.fonts;
    const std::uint64_t group = a11y_id("liste", a11y_id(box.title));
    // The group's bounds are only known after EndGroup, so the node's index is kept to fill them
    // in at the end.
    const std::size_t group_at = gui.tree.nodes.size();
    gui.tree.add(a11y_node(group, a11y_id("window"), A11yRole::Group, box.title));
    ImGui::BeginGroup();
    // Window-relative start, used below for the minimum-height check.
    const float top = ImGui::GetCursorPosY();
    list_label(fonts, box.title, app.font_size, style_text_colour(), ImGui::GetContentRegionAvail().x, rows);
    // Each box keeps its laid-out text until the list, the width or the
    // style change; the titles are fixed, so the boxes are few.
    static std::map<std::string, KeptForm<PanelTextKey, PanelForm>> kept;
    const PanelTextKey key = panel_text_key(app, fonts, box.text);
    // kept[box.title] makes an empty entry the first time a title is seen; get then gives the form
    // for this key, or builds one with make_panel_form.
    const PanelForm& form = kept[box.title].get(key, [&] { return make_panel_form(app, fonts, box.text, key); });
    if (rows) {
        // Only the lines in sight can be cut.
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        // The clip's view is turned into offsets from the text's top, so that only the half-open
        // range [first, end) of lines in sight is visited.
        const auto [first, end] = panel_lines_between(form, rows->view().top - origin.y, rows->view().bottom - origin.y);
        for (std::size_t i = first; i < end; ++i) {
            const auto& line = form.lines[i];
            // Lines without runs have no text rows to record.
            if (!line.job.runs.empty()) add_rows(rows, line.layout, ImVec2(origin.x, origin.y + line.top));
        }
    }
    draw_panel_form(fonts, form, PanelTextNodes{gui.tree, group});
    // Pads a short box. For example, with top 40, min_height 100 and content ending at 90, the
    // cursor moves to 140, and Dummy submits an item so that the group reaches that point.
    if (ImGui::GetCursorPosY() < top + box.min_height) {
        ImGui::SetCursorPosY(top + box.min_height);
        ImGui::Dummy(ImVec2(1.0f, 0.0f));
    }
    ImGui::EndGroup();
    // After EndGroup the whole group is the last item, so its rectangle is the box's.
    const ImVec2 at = ImGui::GetItemRectMin();
    const ImVec2 size = ImGui::GetItemRectSize();
    gui.tree.nodes[group_at].bounds = {at.x, at.y, size.x, size.y};
}

void list_separator() {
    // Half of the spacing goes above the line and half below: 3 and 3.
    const float half = kListSeparatorSpacing / 2.0f;
    ImGui::Dummy(ImVec2(0.0f, half));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, half));
}

void draw_status_lists(const ClientApp& app, GuiFrame& gui) {
    // A size of 0 by 0 fills the rest of the parent window as one scroll area.
    ImGui::BeginChild("##listes", ImVec2(0.0f, 0.0f), false);
    WholeRowsClip rows;
    // Separators go only between boxes, never above the first.
    bool first = true;
    for (const auto& box : right_panel_boxes(app)) {
        if (!first) list_separator();
        first = false;
        draw_list_box(app, gui, box, &rows);
    }
    // Applied after every box, while still inside the child window, so that it sees all of the
    // rows.
    rows.apply();
    ImGui::EndChild();
}

void draw_left_lists(const ClientApp& app, GuiFrame& gui) {
    WholeRowsClip rows;
    // Only whether a connection is present decides the label and its colour.
    const bool online = app.connection.has_value();
    const char* state = online ? "Connecté" : "Déconnecté";
    const ThemePalette& palette = theme_palette_for(app.background_color, app.foreground_color);
    list_label(gui.fonts, state, app.font_size, online ? palette.connected : palette.disconnected,
               std::numeric_limits<float>::infinity(), &rows);
    A11yNode node = a11y_node(a11y_id("etat_connexion"), a11y_id("window"), A11yRole::Label, state);
    node.bounds = {ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y, ImGui::GetItemRectSize().x,
                   ImGui::GetItemRectSize().y};
    gui.tree.add(std::move(node));
    for (const auto& box : left_panel_boxes(app)) {
        // Every box here gets a separator above it, because the state label sits above the first
        // one.
        list_separator();
        draw_list_box(app, gui, box, &rows);
    }
    rows.apply();
}

}  // namespace orlune
