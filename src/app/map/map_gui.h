#pragma once
// The map's header row and scene, drawn with the toolkit. Drawing code only.
namespace orlune {

class ClientApp;

// Draws into the rest of the current window; true when the dock button was
// clicked in this frame.
bool draw_map(ClientApp& app);

}  // namespace orlune
