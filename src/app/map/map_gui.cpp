/*
 * Draws the map's header buttons and its scene into the current window, and adds both to the
 * accessibility tree under the group "Carte". draw_map sizes each of the four buttons by the wider
 * of its two possible labels and lets header_button_rows decide which buttons share a line. The
 * rotation and colour-mode clicks are applied to app.map before the scene is fetched, so the
 * change shows in the same frame. The scene comes from a static MapSceneCache in coordinates
 * relative to (0, 0). Place shifts each shape to the scene's screen corner, and paint turns each
 * shape into draw-list calls clipped to the scene area.
 */
#include "app/map/map_gui.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

#include <imgui.h>

#include "app/client_app.h"
#include "app/gui/gui_fonts.h"
#include "app/gui/gui_frame.h"
#include "app/map/map_header.h"
#include "app/map/map_scene.h"
#include "app/map/map_scene_cache.h"

namespace orlune {
namespace {

// Shapes are kept relative to the scene's corner; `at` is where it is drawn.
struct Place {
    // Screen position of the scene's top-left corner.
    ImVec2 at;
    ImVec2 operator()(Vec2 p) const { return {at.x + p.x, at.y + p.y}; }
};

std::vector<ImVec2> ellipse_points(const MapEllipse& e, Place im) {
    // Enough segments for a smooth edge at any size the map reaches.
    const int n = std::clamp(static_cast<int>(std::max(e.radii.x, e.radii.y) / 2.0f), 12, 64);
    std::vector<ImVec2> points;
    points.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Steps evenly around the full turn from angle 0, so the first and last points are joined
        // by the closed outline.
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
        points.push_back(im({e.centre.x + e.radii.x * std::cos(a), e.centre.y + e.radii.y * std::sin(a)}));
    }
    return points;
}

void paint(ImDrawList& dl, const MapShape& shape, Place im) {
    if (const auto* p = std::get_if<MapPolygon>(&shape)) {
        ImVec2 points[4];
        for (std::size_t i = 0; i < 4; ++i) points[i] = im(p->points[i]);
        // Fill first, then outline, so the outline stays on top in every shape.
        if (p->fill) dl.AddConvexPolyFilled(points, 4, to_imu32(*p->fill));
        if (p->outline) dl.AddPolyline(points, 4, to_imu32(p->outline->color), ImDrawFlags_Closed, p->outline->stroke);
    } else if (const auto* c = std::get_if<MapCircle>(&shape)) {
        if (c->fill) dl.AddCircleFilled(im(c->centre), c->radius, to_imu32(*c->fill));
        // A segment count of 0 lets the toolkit choose one from the radius.
        if (c->outline) dl.AddCircle(im(c->centre), c->radius, to_imu32(c->outline->color), 0, c->outline->stroke);
    } else if (const auto* e = std::get_if<MapEllipse>(&shape)) {
        const auto points = ellipse_points(*e, im);
        const int n = static_cast<int>(points.size());
        if (e->fill) dl.AddConvexPolyFilled(points.data(), n, to_imu32(*e->fill));
        if (e->outline) {
            dl.AddPolyline(points.data(), n, to_imu32(e->outline->color), ImDrawFlags_Closed, e->outline->stroke);
        }
    } else if (const auto* r = std::get_if<MapRect>(&shape)) {
        if (r->fill) dl.AddRectFilled(im(r->min), im(r->max), to_imu32(*r->fill));
        // Rounding 0 keeps the square corners MapRect promises.
        if (r->outline) dl.AddRect(im(r->min), im(r->max), to_imu32(r->outline->color), 0.0f, 0, r->outline->stroke);
    }
}

// A header button as wide as the wider of its two labels, so that the
// buttons after it never move when it changes; in the tree under the map.
float header_button_width(const char* label, const char* other) {
    const float pad = 2.0f * ImGui::GetStyle().FramePadding.x;
    // Rounded up to a whole point: labels 40.3 and 52.6 wide with padding 8 give ceil(60.6) = 61.
    return std::ceil(std::max(ImGui::CalcTextSize(label).x, ImGui::CalcTextSize(other).x) + pad);
}

bool header_button(GuiFrame& gui, std::uint64_t group, int index, const char* label, const char* other) {
    // The text after ## is not shown; the index keeps each button's ID apart from the others'.
    const std::string id = std::string(label) + "##carte" + std::to_string(index);
    const bool clicked = ImGui::Button(id.c_str(), ImVec2(header_button_width(label, other), 0.0f));
    A11yNode node = a11y_node(a11y_id("carte_bouton", static_cast<std::uint64_t>(index)), group, A11yRole::Button,
                              label);
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 size = ImGui::GetItemRectSize();
    node.bounds = {min.x, min.y, size.x, size.y};
    // Read right after the button, while it is still the last item.
    node.focused = ImGui::IsItemFocused();
    gui.tree.add(std::move(node));
    return clicked;
}

}  // namespace

bool draw_map(ClientApp& app, GuiFrame& gui) {
    MapData& map = app.map;
    const std::uint64_t group = a11y_id("carte");
    A11yNode node = a11y_node(group, a11y_id("window"), A11yRole::Group, "Carte");
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const ImVec2 region = ImGui::GetContentRegionAvail();
    node.bounds = {top.x, top.y, region.x, region.y};
    gui.tree.add(std::move(node));
    // Each pair holds the label shown now and the one a click switches to; the rotation buttons
    // use the same label for both.
    const char* labels[4][2] = {
        {"Rot -", "Rot -"},
        {"Rot +", "Rot +"},
        {colour_mode_label(map.markers), colour_mode_label(!map.markers)},
        {dock_label(app.map_floating), dock_label(!app.map_floating)},
    };
    std::vector<float> widths;
    for (const auto& pair : labels) widths.push_back(header_button_width(pair[0], pair[1]));
    // rows[i] is the row of button i; a button stays on the previous line only when its row
    // matches.
    const std::vector<int> rows = header_button_rows(widths, ImGui::GetStyle().ItemSpacing.x, region.x);
    bool clicked[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && rows[i] == rows[i - 1]) ImGui::SameLine();
        clicked[i] = header_button(gui, group, i, labels[i][0], labels[i][1]);
        // Queried right after the fourth button, while it is the last item.
        if (i == 3 && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", dock_tooltip(app.map_floating));
    }
    // Clicks are handled after all four buttons are drawn, so this frame's labels still show the
    // state from before the click.
    if (clicked[0]) map.rotation = rotated_left(map.rotation);
    if (clicked[1]) map.rotation = rotated_right(map.rotation);
    if (clicked[2]) map.markers = !map.markers;
    // The dock change is not applied here; it goes back to the caller.
    const bool dock = clicked[3];

    // The scene takes the rest of the area; it only senses the pointer.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // At least one point each way, so the scene never gets a zero or negative size: an avail.y of
    // -5 becomes 1.
    const ImVec2 size{std::max(avail.x, 1.0f), std::max(avail.y, 1.0f)};
    // Reserves the area as an item, so that the window's layout and scrolling account for it.
    ImGui::Dummy(size);
    const ScreenRect area{at.x, at.y, at.x + size.x, at.y + size.y};
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    // The true flag intersects with the current clip, so shapes reaching past the scene area are
    // cut.
    dl.PushClipRect(ImVec2(area.x0, area.y0), ImVec2(area.x1, area.y1), true);
    // The window has one map: its scene stays until what it shows changes.
    static MapSceneCache scenes;
    // The cache key includes the size, so a resize rebuilds the scene; shapes come relative to (0,
    // 0) and are moved by Place.
    for (const auto& shape : scenes.scene(map, size.x, size.y)) paint(dl, shape, Place{at});
    dl.PopClipRect();
    return dock;
}

}  // namespace orlune
