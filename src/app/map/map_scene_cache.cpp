/*
 * Rebuilds the scene only on the first call or when any field of the key differs, and otherwise
 * returns the stored shapes; the returned reference stays valid until the next rebuild.
 */
#include "app/map/map_scene_cache.h"

#include "app/map/map_scene.h"

namespace orlune {

const std::vector<MapShape>& MapSceneCache::scene(const MapData& map, float width, float height) {
    const Key key{map.revision, map.rooms.data(), map.rooms.size(), map.rotation, map.markers, width, height};
    if (!made_ || !(key == key_)) {
        shapes_ = build_map_scene(map, ScreenRect{0.0f, 0.0f, width, height});
        key_ = key;
        made_ = true;
        ++scenes_made_;
    }
    return shapes_;
}

}  // namespace orlune
