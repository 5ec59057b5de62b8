#pragma once
#include <vector>

#include "protocol/messages.h"

namespace orlune {

// The rooms around the player and how the map is viewed.
struct MapData {
    std::vector<proto::MapRoom> rooms;
    int rotation = 0;
    bool markers = false;
};

}  // namespace orlune
