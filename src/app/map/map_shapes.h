#pragma once
// What the map draws, as plain shapes in screen points: computed without a
// window, painted by the toolkit's draw list.
#include <array>
#include <optional>
#include <variant>
#include <vector>

#include "app/map/map_view.h"
#include "app/model/color.h"

namespace orlune {

struct MapOutline {
    Color color;
    float stroke = 1.0f;
    bool operator==(const MapOutline&) const = default;
};

// A closed four-sided face.
struct MapPolygon {
    std::array<Vec2, 4> points;
    std::optional<Color> fill;
    std::optional<MapOutline> outline;
    bool operator==(const MapPolygon&) const = default;
};

struct MapCircle {
    Vec2 centre;
    float radius = 0.0f;
    std::optional<Color> fill;
    std::optional<MapOutline> outline;
    bool operator==(const MapCircle&) const = default;
};

struct MapEllipse {
    Vec2 centre;
    Vec2 radii;
    std::optional<Color> fill;
    std::optional<MapOutline> outline;
    bool operator==(const MapEllipse&) const = default;
};

// Square corners.
struct MapRect {
    Vec2 min;
    Vec2 max;
    std::optional<Color> fill;
    std::optional<MapOutline> outline;
    bool operator==(const MapRect&) const = default;
};

using MapShape = std::variant<MapPolygon, MapCircle, MapEllipse, MapRect>;

// Shapes in painting order: later ones over earlier ones.
struct MapPainter {
    std::vector<MapShape> shapes;
    void add(MapShape shape) { shapes.push_back(std::move(shape)); }
};

}  // namespace orlune
