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

// The central panel's width that still shows the journal's minimum of
// characters a line: the text columns (one kept free) and the panel's own
// margins and scroll bar (`chrome`).
float journal_min_width(float space_width, float chrome);
// The side panels give the journal its minimum width first: both narrower
// (to their minimums, in proportion), then the right one goes, then the left
// one (and its map strip with it).
void fit_side_panels(PanelPlan& plan, float window_width, float journal_min);
// The floating "Carte" window; read again when the window is laid out, after
// the panels may have floated the map or a session's end emptied it.
bool map_window_shown(const ClientApp& app);

}  // namespace orlune
