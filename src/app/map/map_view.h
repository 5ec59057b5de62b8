#pragma once
// The map's perspective projection: a camera above the scene on its
// south-east side, looking at the scene's centre.
#include <cstdint>
#include <iosfwd>
#include <span>

namespace orlune {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const Vec3&) const = default;
};

struct MapView {
    Vec3 eye;
    Vec3 right{0.70710677f, 0.70710677f, 0.0f};
    Vec3 up{-0.40824828f, 0.40824828f, 0.81649655f};
    // From the scene towards the camera.
    Vec3 forward{0.57735026f, -0.57735026f, 0.57735026f};
    Vec2 origin;
    float scale = 1.0f;

    float depth(Vec3 p) const;
    Vec2 project(Vec3 p) const;
    // The on-screen length of r along `right` at p.
    float radius_at(Vec3 p, float r) const;
};

// A grid cell after rotation. Wider than the wire's 32 bits so that turning
// or stepping from the extreme cells cannot overflow.
struct MapCell {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t z = 0;
    auto operator<=>(const MapCell&) const = default;
};

// The cell turned by `angle` degrees; an angle other than a quarter turn
// leaves it as it is and writes a warning to `warnings`.
MapCell rotate_coords(std::int64_t x, std::int64_t y, std::int64_t z, std::uint32_t angle, std::ostream& warnings);
MapCell rotate_coords(std::int64_t x, std::int64_t y, std::int64_t z, std::uint32_t angle);

struct ScreenRect {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

// The view that centres the cubes of `cells` in `area` and fills 94 % of
// it along the tighter direction. `cells` is not empty.
MapView build_map_view(std::span<const MapCell> cells, ScreenRect area);

}  // namespace orlune
