#pragma once
#include "app/model/frame_input.h"
#include "app/model/frame_plan.h"

namespace orlune {

// History and completion keys need the field focused and unmasked; Escape
// is taken whenever a completion is being cycled. Tab, Escape and Enter
// never reach a focused field, masked or not.
InputLineKeys read_input_line_keys(FrameInput& input, bool field_focused, bool mask, bool completion_present);

}  // namespace orlune
