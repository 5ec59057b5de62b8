#pragma once
// The bottom panel: prompt, input field and hint. Drawing code only.
#include "app/gui/gui_frame.h"

namespace orlune {

inline constexpr const char* kInputFieldLabel = "Saisie : ";

// The bottom panel's parts as they fit a given content width: the prompt
// area grows with its rows, the hint goes below the field when it cannot
// fit beside it.
struct InputLineLayout {
    float prompt_height = 0.0f;
    float row_height = 0.0f;
    float field_width = 0.0f;
    bool hint_below = false;
    float hint_height = 0.0f;
};
InputLineLayout input_line_layout(const ClientApp& app, const GuiFonts& fonts, float width);
// The content height of the bottom panel; `buttons_height` for the command
// buttons drawn between the prompt and the field.
float input_line_height(const ClientApp& app, const InputLineLayout& layout, float buttons_height);

// The prompt, at the top of the panel; the layout the field then follows.
InputLineLayout draw_input_prompt(ClientApp& app, GuiFrame& gui);
// The field and its hint.
void draw_input_field(ClientApp& app, FramePlan& plan, GuiFrame& gui, const InputLineLayout& layout);

}  // namespace orlune
