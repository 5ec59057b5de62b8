/*
 * Tracks Ctrl across frames: pressing it alone arms the rule, any other input while it is held
 * disarms it, and releasing it while armed silences the voice.
 */
#include "speech/ctrl_rule.h"

namespace orlune {

bool CtrlRule::step(CtrlInput input) {
    bool silence = false;
    if (ctrl_was_down) {
        if (input.ctrl) {
            if (input.other) ctrl_armed = false;
        } else if (!input.other && ctrl_armed) {
            silence = true;
        }
    } else if (input.ctrl) {
        ctrl_armed = !input.other;
    }
    ctrl_was_down = input.ctrl;
    return silence;
}

}  // namespace orlune
