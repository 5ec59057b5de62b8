/*
 * Applies one frame's input-line keys in a fixed order, completion, then Escape, then history. It
 * flags plan.input_replaced when any of them changed the text or asked for the caret at the end.
 */
#include "app/client_app.h"
#include "app/model/frame_plan.h"

namespace orlune {

void ClientApp::apply_input_line_keys(const InputLineKeys& keys, FramePlan& plan) {
    const std::string before = input;
    if (keys.complete_forward || keys.complete_backward) on_completion_key(keys.complete_backward);
    if (keys.escape) on_completion_escape();
    if (keys.history_up || keys.history_down) on_history_keys(keys.history_up, keys.history_down);
    if (input_caret_to_end || input != before) {
        input_caret_to_end = false;
        plan.input_replaced = true;
    }
}

}  // namespace orlune
