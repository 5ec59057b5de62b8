/*
 * Tests how map rooms become drawable shapes. Raised blocks draw up to three outlined faces, and
 * neighbours hide the faces they cover. Faces take the terrain colour or the marker colour
 * depending on the marker mode. Markers are drawn as circles, rectangles or ellipses after every
 * face. Rooms are ordered far to near and darkened with distance, and rotation turns the scene.
 * The helpers map_shade, scaled_color and the header's rotation and label functions are checked at
 * the end.
 */
#include "app/map/map_scene.h"

#include <vector>

#include <gtest/gtest.h>

namespace orlune {
namespace {

// The arguments are coordinates, a terrain index, a marker index and a solid flag. In these tests
// a flag of 1 gives a raised block with faces, and 0 gives a flat floor tile with a single
// polygon.
proto::MapRoom room(std::int32_t x, std::int32_t y, std::int32_t z, std::uint8_t terrain, std::uint8_t marker,
                    std::uint8_t solid) {
    return {x, y, z, terrain, marker, solid};
}

// The fill that terrain 3 gets at full shade, as the tests below show.
constexpr Color kGreen{69, 168, 66, 255};
constexpr ScreenRect kArea{0, 0, 300, 300};

// Keeps the shapes of one variant alternative, in draw order.
template <typename T>
std::vector<T> all_of(const std::vector<MapShape>& shapes) {
    std::vector<T> out;
    for (const auto& s : shapes) {
        if (const auto* t = std::get_if<T>(&s)) out.push_back(*t);
    }
    return out;
}

std::vector<Color> face_fills(const std::vector<MapShape>& shapes) {
    std::vector<Color> out;
    // Reads each polygon's fill in draw order, so a result can be compared face by face.
    for (const auto& p : all_of<MapPolygon>(shapes)) out.push_back(*p.fill);
    return out;
}

// A raised green block at the origin, alone at full brightness, with the
// occupancy holding one more room.
std::vector<Color> block_faces(std::optional<std::pair<MapCell, std::uint8_t>> neighbour) {
    const auto block = room(0, 0, 0, 3, 0, 1);
    const MapCell cell{0, 0, 0};
    // The occupancy maps a cell to its solid flag. The block's own cell is present, and at most
    // one neighbour is added.
    MapOccupancy occupancy{{cell, 1}};
    if (neighbour) occupancy[neighbour->first] = neighbour->second;
    const MapCell cells[] = {cell};
    const MapView view = build_map_view(cells, kArea);
    MapPainter painter;
    draw_single_box(painter, block, cell, view, occupancy, 2.0f, 2.0f, 2.0f, false);
    // Every face a block draws has the same outline: opaque black, one point wide.
    for (const auto& p : all_of<MapPolygon>(painter.shapes)) {
        EXPECT_EQ(p.outline, (MapOutline{{0, 0, 0, 255}, 1.0f}));
    }
    return face_fills(painter.shapes);
}

// The side colours come from the top colour truncated: 69 × 0.8 = 55.2 gives 55, and 168 × 0.8 =
// 134.4 gives 134. A solid neighbour east or south hides that face, but a floor tile does not.
// Anything above, floor or block, hides the top. A west neighbour hides nothing because no west
// face is drawn.
TEST(DrawSingleBox, NeighboursHideTheFacesTheyCover) {
    const Color top = kGreen;
    const Color south{55, 134, 52, 255};  // x 0.8, truncated
    const Color east{34, 84, 33, 255};    // x 0.5, truncated
    struct Case {
        const char* name;
        std::optional<std::pair<MapCell, std::uint8_t>> neighbour;
        std::vector<Color> faces;
    };
    const Case cases[] = {
        {"alone", std::nullopt, {top, south, east}},
        {"block east", {{{1, 0, 0}, 1}}, {top, south}},
        {"floor east", {{{1, 0, 0}, 0}}, {top, south, east}},
        {"block south", {{{0, -1, 0}, 1}}, {top, east}},
        {"floor south", {{{0, -1, 0}, 0}}, {top, south, east}},
        {"floor above", {{{0, 0, 1}, 0}}, {south, east}},
        {"block above", {{{0, 0, 1}, 1}}, {south, east}},
        {"block west", {{{-1, 0, 0}, 1}}, {top, south, east}},
    };
    for (const auto& c : cases) EXPECT_EQ(block_faces(c.neighbour), c.faces) << c.name;
}

// Terrain 1's colour {115, 25, 0} has red above green, which separates the two blocks. The western
// block loses its east face to its neighbour. The eastern block has nothing further east, so it
// keeps all three faces.
TEST(DrawSingleBox, TheEasternOfTwoBlocksKeepsItsEastFace) {
    MapData map;
    map.rooms = {room(0, 0, 0, 3, 0, 1), room(1, 0, 0, 1, 0, 1)};
    const auto fills = face_fills(build_map_scene(map, kArea));
    // The western (green) block shows top and south; the eastern one three faces.
    int green = 0, eastern = 0;
    for (const auto& c : fills) {
        if (c.g > c.r) ++green;
        else ++eastern;
    }
    EXPECT_EQ(green, 2);
    EXPECT_EQ(eastern, 3);
}

// With markers on, the face keeps its terrain colour and marker 4 adds a red filled circle
// followed by a black outline circle. With markers off, the marker's red colours the face instead
// and no circle is drawn.
TEST(MapScene, ColourModesOfARaisedBlockWithMarkerFour) {
    MapData map;
    map.rooms = {room(0, 0, 0, 3, 4, 1)};
    const Color red{200, 0, 0, 255};

    map.markers = true;
    auto shapes = build_map_scene(map, kArea);
    EXPECT_EQ(face_fills(shapes).front(), kGreen);
    auto circles = all_of<MapCircle>(shapes);
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0].fill, red);
    EXPECT_FALSE(circles[0].outline);
    EXPECT_FALSE(circles[1].fill);
    EXPECT_EQ(circles[1].outline, (MapOutline{{0, 0, 0, 255}, 1.0f}));
    // Markers come over every face.
    EXPECT_TRUE(std::holds_alternative<MapCircle>(shapes.back()));

    map.markers = false;
    shapes = build_map_scene(map, kArea);
    EXPECT_EQ(face_fills(shapes).front(), red);
    EXPECT_TRUE(all_of<MapCircle>(shapes).empty());
}

// A floor tile draws one polygon plus a translucent black shadow ellipse that is twice as wide as
// it is tall, with the yellow circle above it.
TEST(MapScene, AFloorTileWithTheYellowMarker) {
    MapData map;
    map.rooms = {room(0, 0, 0, 3, 1, 0)};
    const auto shapes = build_map_scene(map, kArea);
    ASSERT_EQ(all_of<MapPolygon>(shapes).size(), 1u);
    EXPECT_EQ(all_of<MapPolygon>(shapes)[0].fill, kGreen);
    const auto shadows = all_of<MapEllipse>(shapes);
    ASSERT_EQ(shadows.size(), 1u);
    EXPECT_EQ(shadows[0].fill, (Color{0, 0, 0, 110}));
    EXPECT_FALSE(shadows[0].outline);
    EXPECT_FLOAT_EQ(shadows[0].radii.y * 2, shadows[0].radii.x);
    const auto circles = all_of<MapCircle>(shapes);
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0].fill, (Color{255, 255, 0, 255}));
    // The circle stands above the shadow, which lies on the tile.
    EXPECT_LT(circles[0].centre.y, shadows[0].centre.y);

    // Too small on screen for a shadow.
    EXPECT_TRUE(all_of<MapEllipse>(build_map_scene(map, ScreenRect{0, 0, 3, 3})).empty());
}

// Markers are checked in both modes. The index of the last polygon must precede the index of the
// first circle.
TEST(MapScene, MarkersAreDrawnOverEveryBlockInBothViews) {
    // The player's tile just north of a raised block, which stands nearer
    // the camera and would hide most of its marker.
    MapData map;
    map.rooms = {room(0, 1, 0, 3, 1, 0), room(0, 0, 0, 2, 0, 1)};
    for (bool markers : {false, true}) {
        map.markers = markers;
        const auto shapes = build_map_scene(map, kArea);
        std::size_t last_face = 0;
        std::size_t first_marker = shapes.size();
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (std::holds_alternative<MapPolygon>(shapes[i])) last_face = i;
            if (std::holds_alternative<MapCircle>(shapes[i])) first_marker = std::min(first_marker, i);
        }
        ASSERT_LT(first_marker, shapes.size()) << markers;
        EXPECT_LT(last_face, first_marker) << markers;
    }
}

// Marker 5 colours the face {200, 100, 0} when markers are off. With markers on, it draws two
// rectangles in a 0.8:0.55 ratio. Marker 7 draws two ellipses in a 2:1 ratio. Marker 9 on a floor
// tile with markers off leaves only the tile's polygon.
TEST(MapScene, OtherMarkerShapesAndUnknownIndexes) {
    MapData map;
    map.rooms = {room(0, 0, 0, 0, 5, 1)};
    auto shapes = build_map_scene(map, kArea);
    EXPECT_EQ(face_fills(shapes).front(), (Color{200, 100, 0, 255}));
    map.markers = true;
    shapes = build_map_scene(map, kArea);
    EXPECT_EQ(face_fills(shapes).front(), (Color{150, 150, 150, 255}));  // terrain 0: grey
    const auto rects = all_of<MapRect>(shapes);
    ASSERT_EQ(rects.size(), 2u);
    const float w = rects[0].max.x - rects[0].min.x;
    const float h = rects[0].max.y - rects[0].min.y;
    EXPECT_NEAR(w / h, 0.8f / 0.55f, 1e-4f);

    map.rooms = {room(0, 0, 0, 11, 7, 1)};
    shapes = build_map_scene(map, kArea);
    ASSERT_EQ(all_of<MapEllipse>(shapes).size(), 2u);
    EXPECT_NEAR(all_of<MapEllipse>(shapes)[0].radii.x, 2 * all_of<MapEllipse>(shapes)[0].radii.y, 1e-4f);

    map.rooms = {room(0, 0, 0, 3, 9, 0)};
    map.markers = false;
    EXPECT_EQ(build_map_scene(map, kArea).size(), 1u);  // no marker at all
}

// The far room sits at the far end of the depth range and gets the 0.3 shade. The near room stays
// at full colour.
TEST(MapScene, FarRoomsFirstAndDarker) {
    MapData map;
    // The camera is south-east and above: (1, -1) is nearer than (0, 0).
    map.rooms = {room(1, -1, 0, 1, 0, 0), room(0, 0, 0, 1, 0, 0)};
    const auto fills = face_fills(build_map_scene(map, kArea));
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0], scaled_color({115, 25, 0, 255}, 0.3f));
    EXPECT_EQ(fills[1], (Color{115, 25, 0, 255}));
}

// Three rooms in one cell have equal depth, so faces come out in input order: terrain 3, 1, then
// 2.
TEST(MapScene, RoomsAtEqualDepthKeepTheirOrder) {
    MapData map;
    map.rooms = {room(0, 0, 0, 3, 0, 0), room(0, 0, 0, 1, 0, 0), room(0, 0, 0, 2, 0, 0)};
    EXPECT_EQ(face_fills(build_map_scene(map, kArea)),
              (std::vector<Color>{kGreen, {115, 25, 0, 255}, {84, 84, 84, 255}}));
}

// The last fill drawn is the nearest room. Green (g 168) is last unturned, and red (r 115) is last
// after a 180° turn.
TEST(MapScene, RotationTurnsTheScene) {
    MapData map;
    map.rooms = {room(0, 0, 0, 1, 0, 0), room(1, 0, 0, 3, 0, 0)};
    // The camera is east of the scene: the green room is nearer, drawn last;
    // turned half round it moves west, behind the red one.
    map.rotation = 0;
    EXPECT_EQ(face_fills(build_map_scene(map, kArea)).back().g, 168);
    map.rotation = 180;
    EXPECT_EQ(face_fills(build_map_scene(map, kArea)).back().r, 115);
}

// The shade falls linearly from 1 at near to 0.3 at far: midway, 1 − 0.7 × 0.5 = 0.65. It stays at
// 0.3 beyond far, and it is 1 when near equals far, with no division by zero.
TEST(MapShade, NearFullFarThirtyPercent) {
    EXPECT_FLOAT_EQ(map_shade(2.0f, 2.0f, 6.0f), 1.0f);
    EXPECT_FLOAT_EQ(map_shade(6.0f, 2.0f, 6.0f), 0.3f);
    EXPECT_FLOAT_EQ(map_shade(4.0f, 2.0f, 6.0f), 0.65f);
    EXPECT_FLOAT_EQ(map_shade(9.0f, 2.0f, 6.0f), 0.3f);
    EXPECT_FLOAT_EQ(map_shade(3.0f, 3.0f, 3.0f), 1.0f);
}

// Channels truncate (255 × 0.5 = 127.5 gives 127, and 3 × 0.5 gives 1) and are limited to 0–255.
// Alpha always comes out 255.
TEST(ScaledColor, TruncatesAndLimits) {
    EXPECT_EQ(scaled_color({255, 10, 3, 40}, 0.5f), (Color{127, 5, 1, 255}));
    EXPECT_EQ(scaled_color({200, 10, 0, 255}, 2.0f), (Color{255, 20, 0, 255}));
    EXPECT_EQ(scaled_color({200, 10, 0, 255}, -1.0f), (Color{0, 0, 0, 255}));
}

// A left turn subtracts 90 and wraps 0 to 270. Four right turns return to 0.
TEST(MapHeader, RotationButtonsAndLabels) {
    EXPECT_EQ(rotated_left(0), 270u);
    EXPECT_EQ(rotated_left(90), 0u);
    std::uint32_t r = 0;
    for (int i = 0; i < 4; ++i) r = rotated_right(r);
    EXPECT_EQ(r, 0u);
    EXPECT_STREQ(colour_mode_label(true), "Vue : marqueurs");
    EXPECT_STREQ(colour_mode_label(false), "Vue : 3D");
    EXPECT_STREQ(dock_label(true), "Ancrer");
    EXPECT_STREQ(dock_label(false), "Détacher");
    EXPECT_STREQ(dock_tooltip(true), "Remettre la carte dans le panneau de gauche");
    EXPECT_STREQ(dock_tooltip(false), "Détacher la carte en fenêtre flottante agrandissable");
}

}  // namespace
}  // namespace orlune
