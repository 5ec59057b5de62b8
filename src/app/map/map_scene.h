#pragma once
// The map scene of one frame: rooms rotated, sorted far to near, shaded and
// drawn as faces and markers.
#include <cstdint>
#include <map>

#include "app/map/map_shapes.h"
#include "app/map/map_view.h"
#include "app/model/map_data.h"
#include "protocol/messages.h"

namespace orlune {

// Rotated cell to the `solid` value of the last room there.
using MapOccupancy = std::map<MapCell, std::uint8_t>;

Color terrain_color(std::uint8_t terrain);
std::optional<Color> marker_color(std::uint8_t marker);
// Each of r, g, b times k, limited to 0..255 and truncated; opaque.
Color scaled_color(Color c, float k);
// 1 at the nearest depth, 0.3 at the farthest.
float map_shade(float depth, float nearest, float farthest);

// The room's cell must already be rotated.
void draw_single_box(MapPainter& painter, const proto::MapRoom& room, const MapCell& cell, const MapView& view,
                     const MapOccupancy& occupancy, float depth, float nearest, float farthest, bool markers);
void draw_room_marker(MapPainter& painter, const MapView& view, const proto::MapRoom& room, const MapCell& cell,
                      float shade, MapOutline outline);

// The whole scene fitted into `area`; nothing for an empty room list.
std::vector<MapShape> build_map_scene(const MapData& map, ScreenRect area);

// The header row.
std::uint32_t rotated_left(std::uint32_t rotation);
std::uint32_t rotated_right(std::uint32_t rotation);
const char* colour_mode_label(bool markers);
const char* dock_label(bool floating);
const char* dock_tooltip(bool floating);

}  // namespace orlune
