/*
 * Tests the geometry behind the map. rotate_coords turns cells by quarter turns, and MapView gives
 * depth along the view axis, a perspective projection and screen radii. build_map_view places a
 * camera that fits and centres the given cells in a screen area.
 */
#include "app/map/map_view.h"

#include <cstdint>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

namespace orlune {
namespace {

struct RotateCase {
    std::uint32_t angle;
    MapCell expected;
    bool warns;
};

// Each quarter turn maps (x, y) to (y, −x), so (1, 0) goes to (0, −1) at 90°. The height z is
// unchanged. Angles are taken modulo 360, so 450 acts as 90. Any other angle writes one warning
// line and turns by 0°.
TEST(RotateCoords, QuarterTurnsAndTheFallback) {
    const RotateCase cases[] = {
        {0, {1, 0, 5}, false},   {90, {0, -1, 5}, false},  {180, {-1, 0, 5}, false},
        {270, {0, 1, 5}, false}, {450, {0, -1, 5}, false}, {45, {1, 0, 5}, true},
    };
    for (const auto& c : cases) {
        std::ostringstream warnings;
        EXPECT_EQ(rotate_coords(1, 0, 5, c.angle, warnings), c.expected) << c.angle;
        EXPECT_EQ(warnings.str().empty(), !c.warns) << c.angle;
    }
    std::ostringstream warnings;
    rotate_coords(2, 3, 0, 45, warnings);
    EXPECT_EQ(warnings.str(), "Avertissement: Angle de rotation (45) non supporté. Utilisation de 0°.\n");
}

// The results are 64-bit, so negating the smallest 32-bit value fits.
TEST(RotateCoords, TheExtremeCellsTurnWithoutOverflow) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(rotate_coords(lo, lo, 0, 90), (MapCell{lo, -lo, 0}));
    EXPECT_EQ(rotate_coords(lo, 7, 0, 180), (MapCell{-lo, -7, 0}));
}

// Moves p by k steps along dir.
Vec3 along(Vec3 p, Vec3 dir, float k) { return {p.x + dir.x * k, p.y + dir.y * k, p.z + dir.z * k}; }

// The point two units against forward lies at depth 2, so forward points away from the scene.
// Scale 40 over depth 2 gives 20 points per unit: one unit right adds 20 to x, and one unit up
// subtracts 20 from y. At depth 4, −2 units right gives −2 × 40 / 4 = −20.
TEST(MapViewProjection, PointsInFrontOfTheCameraAndTheDepthFloor) {
    MapView view;
    view.eye = {10, -10, 10};
    view.origin = {100, 50};
    view.scale = 40;
    const Vec3 ahead = along(view.eye, view.forward, -2.0f);  // depth 2, on the axis
    struct Case {
        Vec3 point;
        float depth;
        Vec2 screen;
    };
    const Case cases[] = {
        {ahead, 2.0f, {100, 50}},
        {along(ahead, view.right, 1.0f), 2.0f, {120, 50}},
        {along(ahead, view.up, 1.0f), 2.0f, {100, 30}},
        {along(along(view.eye, view.forward, -4.0f), view.right, -2.0f), 4.0f, {80, 50}},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(view.depth(c.point), c.depth, 1e-4f);
        const Vec2 s = view.project(c.point);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
    }
    // At the eye or behind it the depth stays at its floor: no division by zero.
    EXPECT_FLOAT_EQ(view.depth(view.eye), 0.001f);
    EXPECT_FLOAT_EQ(view.depth(along(view.eye, view.forward, 3.0f)), 0.001f);
    // One unit at depth 2 spans 40 / 2 = 20 points.
    EXPECT_NEAR(view.radius_at(ahead, 1.0f), 20.0f, 1e-3f);
}

// The loop projects the eight corners of cell (0, 0, 0), which runs from 0 to 1 in x and z and
// from 0 down to −1 in y. The larger share of width or height must be 0.94, and the box must be
// centred in the area.
TEST(BuildMapView, OneTileFillsNinetyFourPercentOfTheTighterSideCentred) {
    const MapCell cells[] = {{0, 0, 0}};
    for (const ScreenRect area : {ScreenRect{10, 20, 210, 120}, ScreenRect{0, 0, 100, 400}}) {
        const MapView view = build_map_view(cells, area);
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int i = 0; i < 8; ++i) {
            const Vec2 p = view.project({static_cast<float>(i & 1), -static_cast<float>((i >> 1) & 1),
                                         static_cast<float>((i >> 2) & 1)});
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        const float fit = std::max((x1 - x0) / area.width(), (y1 - y0) / area.height());
        EXPECT_NEAR(fit, 0.94f, 1e-4f);
        EXPECT_NEAR((x0 + x1) / 2, (area.x0 + area.x1) / 2, 1e-3f);
        EXPECT_NEAR((y0 + y1) / 2, (area.y0 + area.y1) / 2, 1e-3f);
        // The eye sits 2.6 extents from the cube's centre along the diagonal.
        EXPECT_NEAR(view.depth({0.5f, -0.5f, 0.5f}), 2.6f, 1e-4f);
    }
}

// A zero-size area gives scale 0, so every point projects onto the area's corner. Duplicate cells
// are accepted.
TEST(BuildMapView, AnEmptyAreaGivesAFiniteView) {
    const MapCell cells[] = {{0, 0, 0}, {0, 0, 0}};
    const MapView view = build_map_view(cells, ScreenRect{5, 5, 5, 5});
    EXPECT_EQ(view.scale, 0.0f);
    EXPECT_EQ(view.project({0, 0, 0}), (Vec2{5, 5}));
}

}  // namespace
}  // namespace orlune
