#pragma once
// What the window-free half of a frame hands to the drawing half.
#include <vector>

#include "app/model/panel_plan.h"

namespace orlune {

struct WordMove {
    bool forward = false;
    bool extend = false;
};

// Input-line keys taken before the toolkit saw them.
struct InputLineKeys {
    bool history_up = false;
    bool history_down = false;
    bool complete_forward = false;
    bool complete_backward = false;
    bool escape = false;
};

struct FramePlan {
    double now = 0.0;
    float width = 0.0f;
    float height = 0.0f;
    PanelPlan panels;
    bool logout_requested = false;
    bool away = false;
    // Enter pressed this frame (the toolkit still receives it).
    bool enter = false;
    bool hide_window = false;
    // The close is known before the panels: the frame ends there, and the
    // loop with it, whatever the server has sent meanwhile.
    bool end_now = false;
    // The journal window just closed: the input field takes the focus back.
    bool focus_input = false;
    // The journal window's find field closed: its text takes the keyboard back.
    bool focus_journal_text = false;
    std::vector<WordMove> word_moves;
    InputLineKeys input_keys;
    // The input text was set by the client itself: the field shows it with
    // the caret at its end.
    bool input_replaced = false;
    // Tab and Shift+Tab on the welcome screen, taken from the toolkit: its
    // own tabbing never leaves a window, and the screen has several.
    bool tab_forward = false;
    bool tab_backward = false;
    // Tab and Shift+Tab while the book reader has the keyboard: its own order.
    bool book_tab_forward = false;
    bool book_tab_backward = false;
    // Escape while alarms are shown: the keyboard goes to the stop button,
    // or from it back to the input line.
    bool alarm_escape = false;
    // Enter on the stop button stopped the alarms in this frame.
    bool alarms_stopped = false;
    // Escape in a narrow game window: the same between the input line and
    // the command buttons.
    bool buttons_escape = false;
};

}  // namespace orlune
