// Text typed while the input line does not hold the keyboard.
#include <gtest/gtest.h>

#include "app/client_app.h"
#include "app/frame/typing_target.h"

namespace orlune {
namespace {

TEST(TypingTarget, TheLineTakesTheTextUnlessAnotherFieldHoldsTheKeyboard) {
    struct Case {
        const char* what;
        bool compact;
        bool in_game;
        KeyboardHolders held;
        bool journal_window = false;
        bool to_line = false;
    };
    const Case cases[] = {
        {"narrow, nothing holds the keyboard", true, true, {}, false, true},
        {"narrow, before the game (welcome screen)", true, false, {}, false, false},
        // The line takes the keyboard by itself a frame or two after the
        // game begins: text typed straight after the welcome button waits.
        {"wide, the line not yet holding the keyboard", false, true, {}, false, true},
        {"wide, before the game", false, false, {}, false, false},
        {"the line already has it", true, true, {.input_line = true}, false, false},
        {"the journal's text is read", true, true, {.journal_text = true}, false, false},
        {"the journal window is open", true, true, {}, true, false},
        {"the book reader has it", true, true, {.book = true}, false, false},
        {"the alarm's stop button has it", true, true, {.alarm_stop = true}, false, false},
    };
    for (const auto& c : cases) {
        ClientApp app{Platform{}};
        app.compact = c.compact;
        app.in_game = c.in_game;
        if (c.journal_window) app.journal_window_text = "Journal";
        EXPECT_EQ(typing_goes_to_input_line(app, c.held), c.to_line) << c.what;
    }
}

}  // namespace
}  // namespace orlune
