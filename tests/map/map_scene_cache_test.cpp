#include "app/map/map_scene_cache.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/map/map_scene.h"

namespace orlune {
namespace {

MapData two_rooms() {
    MapData map;
    map.rooms = {{0, 0, 0, 3, 1, 0}, {1, 0, 0, 5, 4, 1}};
    map.revision = 1;
    return map;
}

// Each change of what the map shows makes one new scene, equal to the one
// made from scratch; a frame with nothing changed makes none.
TEST(MapSceneCache, MadeAgainOnlyWhenWhatItShowsChanges) {
    struct Step {
        std::string what;
        std::function<void(MapData&, float&)> change;
        bool made;
    };
    const std::vector<Step> steps = {
        {"nothing changed", [](MapData&, float&) {}, false},
        {"turned", [](MapData& m, float&) { m.rotation = 90; }, true},
        {"same turn again", [](MapData& m, float&) { m.rotation = 90; }, false},
        {"colour mode", [](MapData& m, float&) { m.markers = true; }, true},
        {"resized", [](MapData&, float& w) { w = 200.0f; }, true},
        {"new rooms", [](MapData& m, float&) { m.rooms.push_back({0, 1, 0, 2, 0, 1}); m.revision = 2; }, true},
        {"same rooms, new revision", [](MapData& m, float&) { m.revision = 3; }, true},
        {"nothing changed again", [](MapData&, float&) {}, false},
    };
    MapData map = two_rooms();
    float width = 300.0f;
    MapSceneCache cache;
    cache.scene(map, width, 300.0f);
    ASSERT_EQ(cache.scenes_made(), 1u);
    for (const auto& step : steps) {
        const std::size_t before = cache.scenes_made();
        step.change(map, width);
        const auto& shapes = cache.scene(map, width, 300.0f);
        EXPECT_EQ(cache.scenes_made() - before, step.made ? 1u : 0u) << step.what;
        EXPECT_EQ(shapes, build_map_scene(map, ScreenRect{0, 0, width, 300.0f})) << step.what;
    }
}

// Rooms replaced in place without a new revision (same count) still show.
TEST(MapSceneCache, RoomsReplacedWithoutRevisionAreSeen) {
    MapData map = two_rooms();
    MapSceneCache cache;
    cache.scene(map, 300.0f, 300.0f);
    map.rooms = {{0, 0, 0, 9, 0, 1}};
    EXPECT_EQ(cache.scene(map, 300.0f, 300.0f), build_map_scene(map, ScreenRect{0, 0, 300.0f, 300.0f}));
}

}  // namespace
}  // namespace orlune
