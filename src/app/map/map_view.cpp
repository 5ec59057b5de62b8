/*
 * Builds and applies a perspective view of the map's unit cells. build_map_view finds the cells'
 * bounding box and puts the eye on a diagonal beyond its centre. It then projects all eight
 * corners of every cell and picks the scale and origin so that this projected extent fills kFill
 * of the area, centred. project divides by depth for perspective, and radius_at turns a world
 * length at a given point into screen points.
 */
#include "app/map/map_view.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

namespace orlune {
namespace {

Vec3 minus(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Degenerate scenes must not divide by zero.
constexpr float kMinDepth = 0.001f;
constexpr float kMinRange = 0.0001f;
constexpr float kFill = 0.94f;
constexpr float kEyeDistance = 2.6f;
constexpr float kDiagonal = 0.57735026f;

}  // namespace

// A point level with or behind the eye gets depth 0.001 instead of zero or a negative value, so
// project never divides by zero.
float MapView::depth(Vec3 p) const { return std::max(-dot(minus(p, eye), forward), kMinDepth); }

Vec2 MapView::project(Vec3 p) const {
    const Vec3 d = minus(p, eye);
    const float z = depth(p);
    const float u = dot(d, right) / z;
    // Screen y grows downward, hence the minus on the up axis.
    const float v = -dot(d, up) / z;
    return {origin.x + u * scale, origin.y + v * scale};
}

float MapView::radius_at(Vec3 p, float r) const {
    const Vec2 a = project(p);
    // Projects a point r along the right axis; its screen distance from the projected p is the
    // radius there.
    const Vec2 b = project({p.x + r * right.x, p.y + r * right.y, p.z + r * right.z});
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

MapCell rotate_coords(std::int64_t x, std::int64_t y, std::int64_t z, std::uint32_t angle, std::ostream& warnings) {
    // Only 0, 90, 180 and 270 after the modulo are turned; 90 maps (x, y) to (y, -x). Any other
    // angle is reported and leaves the coordinates unchanged.
    switch (angle % 360) {
    case 0: return {x, y, z};
    case 90: return {y, -x, z};
    case 180: return {-x, -y, z};
    case 270: return {-y, x, z};
    default:
        warnings << "Avertissement: Angle de rotation (" << angle << ") non supporté. Utilisation de 0°.\n";
        return {x, y, z};
    }
}

MapCell rotate_coords(std::int64_t x, std::int64_t y, std::int64_t z, std::uint32_t angle) {
    return rotate_coords(x, y, z, angle, std::cerr);
}

MapView build_map_view(std::span<const MapCell> cells, ScreenRect area) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    Vec3 lo{inf, inf, inf};
    Vec3 hi{-inf, -inf, -inf};
    for (const auto& c : cells) {
        const auto x = static_cast<float>(c.x);
        const auto y = static_cast<float>(c.y);
        const auto z = static_cast<float>(c.z);
        // A cell covers y-1 to y, so lo.y takes y-1 and hi.y takes y.
        lo = {std::min(lo.x, x), std::min(lo.y, y - 1.0f), std::min(lo.z, z)};
        hi = {std::max(hi.x, x + 1.0f), std::max(hi.y, y), std::max(hi.z, z + 1.0f)};
    }
    MapView view;
    // With no cells, the default view is returned and the infinite bounds are never used.
    if (cells.empty()) return view;
    // The largest side of the box, at least 1, so a single cell still places the eye at a
    // distance.
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 1.0f});
    const Vec3 centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    // Each offset is extent × 2.6 × 0.57735, which puts the eye about extent × 2.6 from the centre
    // along the (1, -1, 1) direction.
    const float k = extent * kEyeDistance * kDiagonal;
    view.eye = {centre.x + k, centre.y - k, centre.z + k};

    Vec2 pmin{inf, inf};
    Vec2 pmax{-inf, -inf};
    for (const auto& c : cells) {
        const auto x = static_cast<float>(c.x);
        const auto y = static_cast<float>(c.y);
        const auto z = static_cast<float>(c.z);
        // The bits of i choose the corner: bit 0 adds 1 to x, bit 1 takes 1 from y, and bit 2 adds
        // 1 to z.
        for (int i = 0; i < 8; ++i) {
            const Vec2 p = view.project({x + static_cast<float>(i & 1), y - static_cast<float>((i >> 1) & 1),
                                         z + static_cast<float>((i >> 2) & 1)});
            pmin = {std::min(pmin.x, p.x), std::min(pmin.y, p.y)};
            pmax = {std::max(pmax.x, p.x), std::max(pmax.y, p.y)};
        }
    }
    // For example, an area of 300 by 200 and a projected span of 3 by 1 give min(100, 200) = 100,
    // so the scale is 94.
    view.scale = kFill * std::min(area.width() / std::max(pmax.x - pmin.x, kMinRange),
                                  area.height() / std::max(pmax.y - pmin.y, kMinRange));
    // Moves the midpoint of the projected box onto the midpoint of the area.
    view.origin = {(area.x0 + area.x1) / 2 - (pmin.x + pmax.x) / 2 * view.scale,
                   (area.y0 + area.y1) / 2 - (pmin.y + pmax.y) / 2 * view.scale};
    return view;
}

}  // namespace orlune
