#pragma once
// Where typed text goes while the input line does not hold the keyboard.
namespace orlune {

class ClientApp;

// What held the keyboard at the end of the last frame.
struct KeyboardHolders {
    bool input_line = false;
    bool journal_text = false;
    bool book = false;
    bool alarm_stop = false;
};

// In a narrow window the input line does not take the keyboard by itself,
// and a command button keeps it after a press; in a wide one the line takes
// it a frame or two after the game begins, while the player may already be
// typing. Text typed then, with no other text field or reader holding the
// keyboard, brings the keyboard to the input line; the text waits in the
// queue until the line has it, so no letter is lost.
bool typing_goes_to_input_line(const ClientApp& app, const KeyboardHolders& held);

}  // namespace orlune
