#pragma once
// Which screen and which panels a frame shows, from the state alone.
#include <string_view>

#include "app/model/panel_plan.h"
#include "app/model/screen_mode.h"

namespace orlune {

class ClientApp;

ScreenMode screen_mode_of(bool in_game, std::string_view prompt);
bool is_compact(bool screen_reader, float window_width);

PanelPlan plan_panels(const ClientApp& app, ScreenMode mode, float window_width);
// The floating "Carte" window; read again when the window is laid out, after
// the panels may have floated the map or a session's end emptied it.
bool map_window_shown(const ClientApp& app);

}  // namespace orlune
