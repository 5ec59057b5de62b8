#pragma once
#include <cstdint>
#include <vector>

#include "protocol/messages.h"

namespace orlune {

// The rooms around the player and how the map is viewed.
struct MapData {
    std::vector<proto::MapRoom> rooms;
    // Degrees: 0, 90, 180 or 270.
    std::uint32_t rotation = 0;
    // Colour mode: false "3D", true "markers".
    bool markers = false;
    // Changes whenever `rooms` is replaced, so what is made from the rooms
    // knows when to be made again.
    std::uint64_t revision = 0;
};

}  // namespace orlune
