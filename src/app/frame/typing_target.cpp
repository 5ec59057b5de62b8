/*
 * Typing goes to the input line only in game, with no journal window text, and with nothing else
 * holding the keyboard.
 */
#include "app/frame/typing_target.h"

#include "app/client_app.h"
#include "app/frame/screen_layout.h"

namespace orlune {

bool typing_goes_to_input_line(const ClientApp& app, const KeyboardHolders& held) {
    if (screen_mode_of(app.in_game, app.prompt) == ScreenMode::Welcome) return false;
    if (app.journal_window_text) return false;
    return !held.input_line && !held.journal_text && !held.book && !held.alarm_stop;
}

}  // namespace orlune
