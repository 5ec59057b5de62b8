// "Open a second copy anyway?" answered from the keyboard: only a deliberate
// move to "Oui" opens a second copy.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "main/open_anyway_choice.h"

namespace orlune::single_instance {
namespace {

TEST(OpenAnywayChoice, NonIsTheDefaultAndOnlyAMoveToOuiOpensASecondCopy) {
    struct Case {
        const char* keys;
        std::vector<Key> presses;
        std::optional<bool> answer;
    };
    // Focus starts on "Non", so Enter, Space and Escape all answer no. One Tab or arrow press
    // moves focus to "Oui", and a second press moves it back. F1 and other keys leave the answer
    // unset. The first answer is final.
    const Case cases[] = {
        {"Enter", {Key::Enter}, false},
        {"Space", {Key::Space}, false},
        {"Escape", {Key::Escape}, false},
        {"Tab, Enter", {Key::Tab, Key::Enter}, true},
        {"Tab, Escape", {Key::Tab, Key::Escape}, false},
        {"Tab, Tab, Enter", {Key::Tab, Key::Tab, Key::Enter}, false},
        {"Left, Space", {Key::ArrowLeft, Key::Space}, true},
        {"Down, Up, Enter", {Key::ArrowDown, Key::ArrowUp, Key::Enter}, false},
        {"F1, a letter: no answer yet", {Key::F1, Key::Other}, std::nullopt},
        {"answered once: later keys change nothing", {Key::Escape, Key::Tab, Key::Enter}, false},
    };
    for (const auto& c : cases) {
        OpenAnywayChoice choice;
        // Every choice starts with "Oui" not focused.
        EXPECT_FALSE(choice.yes_focused);
        for (Key key : c.presses) choice.press(key);
        EXPECT_EQ(choice.answer, c.answer) << c.keys;
    }
    // Closing the dialog answers no, even with "Oui" focused.
    OpenAnywayChoice closed;
    closed.press(Key::Tab);
    closed.close();
    EXPECT_EQ(closed.answer, false);
}

}  // namespace
}  // namespace orlune::single_instance
