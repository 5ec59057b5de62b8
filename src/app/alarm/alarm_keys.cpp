// The alarm's spoken way out, "Échap puis Entrée", works from wherever the
// keyboard is: Escape brings it to the stop button (the journal window and
// the book stay open), Enter there stops the alarms and nothing else, and
// the keyboard goes back where it came from.
#include "app/client_app.h"
#include "app/model/frame_input.h"
#include "app/model/frame_plan.h"

namespace orlune {
namespace {

KeyboardPlace place_of(const FrameInput& input) {
    if (input.book_text_focused) return KeyboardPlace::BookText;
    if (input.book_focused) return KeyboardPlace::BookList;
    if (input.journal_text_focused) return KeyboardPlace::JournalText;
    if (input.buttons_focused) return KeyboardPlace::Buttons;
    return KeyboardPlace::InputLine;
}

}  // namespace

void ClientApp::alarm_keys(FrameInput& input, FramePlan& plan) {
    if (alarms.empty()) {
        // Stopped by the server while the button held the keyboard.
        if (input.alarm_stop_focused) plan.focus_input = give_back_alarm_keyboard() || plan.focus_input;
        return;
    }
    // A completion being cycled keeps its Escape.
    if (!(plan.panels.bottom_panel && completion)) {
        plan.alarm_escape = input.take_press({Key::Escape});
        if (plan.alarm_escape && input.alarm_stop_focused) {
            plan.focus_input = give_back_alarm_keyboard() || plan.focus_input;
        } else if (plan.alarm_escape) {
            alarm_return = place_of(input);
        }
    }
    if (input.alarm_stop_focused && plan.enter && !plan.alarm_escape) {
        // The Enter is the button's: the input line must not send it too.
        for (auto& event : input.keys) {
            if (event.key == Key::Enter) event.consumed = true;
        }
        plan.enter = false;
        plan.alarms_stopped = true;
        dismiss_alarms();
        plan.focus_input = give_back_alarm_keyboard() || plan.focus_input;
    }
}

bool ClientApp::give_back_alarm_keyboard() {
    const KeyboardPlace place = alarm_return.value_or(KeyboardPlace::InputLine);
    alarm_return.reset();
    switch (place) {
    case KeyboardPlace::JournalText:
        if (!journal_window_text) return true;
        journal_focus_back = true;
        return false;
    case KeyboardPlace::BookList:
    case KeyboardPlace::BookText:
        if (book.chapters.empty() || !book.open) return true;
        book_focus_requested = true;
        book_focus_text = place == KeyboardPlace::BookText;
        book_handoff_at.reset();
        return false;
    case KeyboardPlace::InputLine:
    case KeyboardPlace::Buttons: break;
    }
    return true;
}

}  // namespace orlune
