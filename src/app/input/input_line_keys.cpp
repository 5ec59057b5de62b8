#include "app/input/input_line_keys.h"

namespace orlune {

InputLineKeys read_input_line_keys(FrameInput& input, bool field_focused, bool mask, bool completion_present) {
    InputLineKeys keys;
    if (field_focused && !mask) {
        keys.history_up = input.take_press({Key::ArrowUp});
        keys.history_down = input.take_press({Key::ArrowDown});
        // Shift+Tab first, so it is never read as Tab too.
        keys.complete_backward = input.take_press({Key::Tab, false, false, true});
        keys.complete_forward = input.take_press({Key::Tab});
        keys.complete_forward = input.take_press({Key::Space, true}) || keys.complete_forward;
    }
    if (completion_present) keys.escape = input.take_press({Key::Escape});
    if (field_focused) {
        // The toolkit's field would move the focus on Tab, undo the typing
        // on Escape and let go of the focus on Enter. The frame still sees
        // Enter (FrameInput::enter_pressed) and sends the line.
        for (auto& event : input.keys) {
            if (event.key == Key::Tab || event.key == Key::Escape || event.key == Key::Enter) event.consumed = true;
        }
    }
    return keys;
}

}  // namespace orlune
