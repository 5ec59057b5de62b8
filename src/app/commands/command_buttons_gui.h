#pragma once
// The command buttons' drawing. Drawing code only.
#include <optional>

#include "app/commands/command_buttons.h"
#include "app/gui/gui_frame.h"

namespace orlune {

// Draws the buttons and the pad at the cursor, with 4 points above and
// below; the button used this frame, if any.
std::optional<ButtonAction> draw_mobile_buttons(ClientApp& app, const FramePlan& plan, GuiFrame& gui);
// Their height with the 4 points above and below, in a row `width` wide.
float mobile_buttons_height(const ClientApp& app, const GuiFonts& fonts, float width);

}  // namespace orlune
