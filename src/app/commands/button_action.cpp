#include "app/client_app.h"
#include "app/commands/command_buttons.h"
#include "app/model/frame_plan.h"

namespace orlune {

void ClientApp::apply_button_action(const ButtonAction& action, FramePlan& plan) {
    if (action.kind == ButtonKind::Send) {
        if (send_command(action.text, plan.panels.mode)) plan.logout_requested = true;
        return;
    }
    // The player completes the command: caret after the text, keyboard in
    // the field.
    input = action.text;
    input_caret_to_end = true;
    completion.reset();
    history_pos.reset();
    plan.input_replaced = true;
    plan.focus_input = true;
}

}  // namespace orlune
