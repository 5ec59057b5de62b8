#pragma once
// A press and release of Ctrl with nothing else in between silences the
// system voice, the way screen readers do.
#include "speech/speech_types.h"

namespace orlune {

struct CtrlRule {
    bool ctrl_armed = false;
    bool ctrl_was_down = false;

    // One frame; true when the voice should be silenced now.
    bool step(CtrlInput input);
};

}  // namespace orlune
