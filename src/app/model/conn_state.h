#pragma once

namespace orlune {

// The connection as the player sees it.
enum class ConnState { Connecting = 0, Online = 1, Offline = 2 };

}  // namespace orlune
