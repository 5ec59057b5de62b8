#pragma once
// The map's scene kept between frames: made again only when the rooms, the
// rotation, the colour mode or the scene's size change, so a frame costs the
// painting of the shapes and not the sort and the occupancy of every room.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/map/map_shapes.h"
#include "app/model/map_data.h"

namespace orlune {

class MapSceneCache {
public:
    // The scene of `map` in an area of `width` by `height` whose top-left
    // corner is (0, 0); the caller moves it to where the area is.
    const std::vector<MapShape>& scene(const MapData& map, float width, float height);

    // How many scenes were made since the start (for tests and benchmarks).
    std::size_t scenes_made() const { return scenes_made_; }

private:
    // What the scene depends on. The rooms' place and count guard against
    // a list changed without its revision.
    struct Key {
        std::uint64_t revision = 0;
        const void* rooms = nullptr;
        std::size_t count = 0;
        std::uint32_t rotation = 0;
        bool markers = false;
        float width = 0.0f;
        float height = 0.0f;
        bool operator==(const Key&) const = default;
    };
    bool made_ = false;
    Key key_;
    std::vector<MapShape> shapes_;
    std::size_t scenes_made_ = 0;
};

}  // namespace orlune
