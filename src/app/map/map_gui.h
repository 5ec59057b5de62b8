#pragma once
// The map's header row and scene, drawn with the toolkit. Drawing code only.
namespace orlune {

class ClientApp;
struct GuiFrame;

// Draws into the rest of the current window; true when the dock button was
// clicked in this frame. The map and its buttons join the accessibility
// tree as the group "Carte".
bool draw_map(ClientApp& app, GuiFrame& gui);

}  // namespace orlune
