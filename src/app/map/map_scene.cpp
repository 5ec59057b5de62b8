/*
 * Turns the map's rooms into 2D shapes in painting order. build_map_scene rotates each room's
 * cell, fits a view to the cells, sorts the rooms from farthest to nearest by the depth of their
 * centres and records which cells are taken. It then draws each room's box faces in that order,
 * and after them a second pass of markers, so later shapes cover earlier ones. draw_single_box
 * draws a floor square for a non-solid room, or up to three faces of a solid block, leaving out
 * the faces a neighbour covers. map_shade darkens both the boxes and the markers by depth. The
 * rest of the file holds the header's rotation steps and labels.
 */
#include "app/map/map_scene.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace orlune {
namespace {

constexpr std::array<Color, 10> kTerrain{{{115, 25, 0, 255},
                                          {84, 84, 84, 255},
                                          {69, 168, 66, 255},
                                          {10, 66, 8, 255},
                                          {179, 125, 82, 255},
                                          {92, 71, 54, 255},
                                          {84, 35, 63, 255},
                                          {64, 130, 168, 255},
                                          {12, 71, 105, 255},
                                          {98, 82, 34, 255}}};
constexpr Color kUnknownTerrain{150, 150, 150, 255};
constexpr std::array<Color, 8> kMarker{{{255, 255, 0, 255},
                                        {255, 190, 125, 255},
                                        {212, 72, 212, 255},
                                        {200, 0, 0, 255},
                                        {200, 100, 0, 255},
                                        {74, 0, 0, 255},
                                        {200, 50, 50, 255},
                                        {50, 180, 50, 255}}};
constexpr MapOutline kBlackOutline{{0, 0, 0, 255}, 1.0f};
constexpr Color kShadow{0, 0, 0, 110};

// A cell spans x to x+1, y down to y-1 and z to z+1; the offsets pick a point inside that unit
// box.
Vec3 cell_point(const MapCell& c, float dx, float dy, float dz) {
    return {static_cast<float>(c.x) + dx, static_cast<float>(c.y) + dy, static_cast<float>(c.z) + dz};
}

Vec3 raised(Vec3 p, float dz) { return {p.x, p.y, p.z + dz}; }

// A cell counts as solid only when a room there has a nonzero solid value; empty cells and floors
// do not.
bool solid_at(const MapOccupancy& occupancy, const MapCell& c) {
    auto it = occupancy.find(c);
    return it != occupancy.end() && it->second != 0;
}

void face(MapPainter& painter, const MapView& view, std::array<Vec3, 4> corners, Color fill) {
    MapPolygon polygon;
    for (std::size_t i = 0; i < 4; ++i) polygon.points[i] = view.project(corners[i]);
    polygon.fill = fill;
    polygon.outline = kBlackOutline;
    painter.add(polygon);
}

}  // namespace

Color terrain_color(std::uint8_t terrain) {
    // Codes 1 to 10 index the table from zero; 0 and any code above 10 get the fallback colour.
    return terrain >= 1 && terrain <= kTerrain.size() ? kTerrain[terrain - 1] : kUnknownTerrain;
}

std::optional<Color> marker_color(std::uint8_t marker) {
    // Codes 1 to 8 have a colour; any other code, 0 included, gives none, and then no marker is
    // drawn.
    if (marker < 1 || marker > kMarker.size()) return std::nullopt;
    return kMarker[marker - 1];
}

Color scaled_color(Color c, float k) {
    auto channel = [k](std::uint8_t v) {
        // The channel is clamped, then truncated: 200 with k 0.8 gives 160, and 200 with k 1.5
        // gives 255.
        return static_cast<std::uint8_t>(std::clamp(static_cast<float>(v) * k, 0.0f, 255.0f));
    };
    return {channel(c.r), channel(c.g), channel(c.b), 255};
}

float map_shade(float depth, float nearest, float farthest) {
    // For example, nearest 2, farthest 12 and depth 7 give t 0.5 and a shade of 0.65. The 0.001
    // floor keeps a scene with a single depth from dividing by zero: t is 0 and the shade 1.
    const float t = std::clamp((depth - nearest) / std::max(farthest - nearest, 0.001f), 0.0f, 1.0f);
    return 1.0f - 0.7f * t;
}

void draw_room_marker(MapPainter& painter, const MapView& view, const proto::MapRoom& room, const MapCell& cell,
                      float shade, MapOutline outline) {
    const auto base = marker_color(room.marker);
    if (!base) return;
    const Color color = scaled_color(*base, shade);
    // A floor's marker sits at the bottom of its cell, a block's at half height.
    const bool floor = room.solid == 0;
    const Vec3 ref = cell_point(cell, 0.5f, -0.5f, floor ? 0.0f : 0.5f);
    if (floor) {
        // The shadow is half as tall as it is wide, and is drawn only when its projected radius
        // exceeds 0.7.
        const float r = view.radius_at(ref, 0.289f);
        if (r > 0.7f) painter.add(MapEllipse{view.project(ref), {r, r / 2}, kShadow, std::nullopt});
    }
    // Codes 1 to 4 draw a ball raised above the reference point, 5 a flat rectangle, and 6 to 8 a
    // wide ellipse; each is a fill shape followed by a separate outline shape.
    if (room.marker <= 4) {
        const Vec3 at = raised(ref, 0.34f);
        const Vec2 centre = view.project(at);
        const float radius = view.radius_at(at, 0.34f);
        painter.add(MapCircle{centre, radius, color, std::nullopt});
        painter.add(MapCircle{centre, radius, std::nullopt, outline});
    } else if (room.marker == 5) {
        const float l = view.radius_at(ref, 0.272f);
        const Vec2 c = view.project(raised(ref, 0.12f));
        const Vec2 lo{c.x - 0.8f * l, c.y - 0.55f * l};
        const Vec2 hi{c.x + 0.8f * l, c.y + 0.55f * l};
        painter.add(MapRect{lo, hi, color, std::nullopt});
        painter.add(MapRect{lo, hi, std::nullopt, outline});
    } else {
        const float l = view.radius_at(ref, 0.34f);
        const Vec2 c = view.project(raised(ref, 0.06f));
        painter.add(MapEllipse{c, {1.2f * l, 0.6f * l}, color, std::nullopt});
        painter.add(MapEllipse{c, {1.2f * l, 0.6f * l}, std::nullopt, outline});
    }
}

void draw_single_box(MapPainter& painter, const proto::MapRoom& room, const MapCell& cell, const MapView& view,
                     const MapOccupancy& occupancy, float depth, float nearest, float farthest, bool markers) {
    const float shade = map_shade(depth, nearest, farthest);
    const Color terrain = terrain_color(room.terrain);
    // With markers off, marker_color falls back to the terrain colour when the code has none.
    const Color face_color = markers ? terrain : marker_color(room.marker).value_or(terrain);
    // x0 = 0, x1 = 1, y0 = 0, y1 = -1, z0 = 0, z1 = 1 from the cell.
    auto p = [&](float dx, float dy, float dz) { return cell_point(cell, dx, dy, dz); };
    // A floor room draws only its bottom square, always in the terrain colour, and nothing else.
    if (room.solid == 0) {
        face(painter, view, {p(0, 0, 0), p(1, 0, 0), p(1, -1, 0), p(0, -1, 0)}, scaled_color(terrain, shade));
        return;
    }
    // Any room above hides the top face, even a floor, since contains is checked here rather than
    // solid_at.
    if (!occupancy.contains({cell.x, cell.y, cell.z + 1})) {
        face(painter, view, {p(0, 0, 1), p(1, 0, 1), p(1, -1, 1), p(0, -1, 1)}, scaled_color(face_color, shade));
    }
    // The y-1 side and the x+1 side face the eye, which build_map_view places toward +x, -y and
    // +z. They are dimmed further, to 0.8 and 0.5 of the shade, and a solid neighbour hides them;
    // a floor neighbour does not.
    if (!solid_at(occupancy, {cell.x, cell.y - 1, cell.z})) {
        face(painter, view, {p(0, -1, 0), p(0, -1, 1), p(1, -1, 1), p(1, -1, 0)},
             scaled_color(face_color, 0.8f * shade));
    }
    if (!solid_at(occupancy, {cell.x + 1, cell.y, cell.z})) {
        face(painter, view, {p(1, 0, 0), p(1, -1, 0), p(1, -1, 1), p(1, 0, 1)},
             scaled_color(face_color, 0.5f * shade));
    }
}

std::vector<MapShape> build_map_scene(const MapData& map, ScreenRect area) {
    MapPainter painter;
    // An empty list returns no shapes; this also keeps order.front() below from running on an
    // empty vector.
    if (map.rooms.empty()) return std::move(painter.shapes);
    std::vector<MapCell> cells;
    cells.reserve(map.rooms.size());
    // Rotated once, in room order, so cells[i] stays paired with rooms[i].
    for (const auto& room : map.rooms) cells.push_back(rotate_coords(room.x, room.y, room.z, map.rotation));
    const MapView view = build_map_view(cells, area);

    std::vector<float> depths;
    depths.reserve(cells.size());
    // Depth is measured at the centre of each cell.
    for (const auto& c : cells) depths.push_back(view.depth(cell_point(c, 0.5f, -0.5f, 0.5f)));
    std::vector<std::size_t> order(cells.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A larger depth is farther and is drawn first; the stable sort keeps the rooms' input order
    // among equal depths.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return depths[a] > depths[b]; });
    // After the sort, the front is the farthest room and the back the nearest.
    const float farthest = depths[order.front()];
    const float nearest = depths[order.back()];

    MapOccupancy occupancy;
    // A later room in the same rotated cell overwrites an earlier room's value.
    for (std::size_t i = 0; i < cells.size(); ++i) occupancy[cells[i]] = map.rooms[i].solid;

    for (std::size_t i : order) {
        draw_single_box(painter, map.rooms[i], cells[i], view, occupancy, depths[i], nearest, farthest, map.markers);
    }
    // Markers over every block, so that a nearer block never hides one (the
    // player's own among them); in the 3D view a raised block shows its
    // marker as its colour instead.
    for (std::size_t i : order) {
        // In the 3D view solid rooms are skipped, so only floors get a marker shape there.
        if (!map.markers && map.rooms[i].solid != 0) continue;
        draw_room_marker(painter, view, map.rooms[i], cells[i], map_shade(depths[i], nearest, farthest),
                         kBlackOutline);
    }
    return std::move(painter.shapes);
}

std::uint32_t rotated_left(std::uint32_t rotation) {
    // 0 wraps to 270; any other value has 90 taken off modulo 360, so 450 gives 0 and 45 gives -45
    // + 360 = 315.
    if (rotation == 0) return 270;
    const std::int64_t r = (static_cast<std::int64_t>(rotation) - 90) % 360;
    return static_cast<std::uint32_t>(r < 0 ? r + 360 : r);
}
std::uint32_t rotated_right(std::uint32_t rotation) {
    // For example, 270 gives 0; the 64-bit sum keeps values near the 32-bit limit from wrapping
    // before the modulo.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(rotation) + 90) % 360);
}

const char* colour_mode_label(bool markers) { return markers ? "Vue : marqueurs" : "Vue : 3D"; }
const char* dock_label(bool floating) { return floating ? "Ancrer" : "Détacher"; }
const char* dock_tooltip(bool floating) {
    return floating ? "Remettre la carte dans le panneau de gauche"
                    : "Détacher la carte en fenêtre flottante agrandissable";
}

}  // namespace orlune
