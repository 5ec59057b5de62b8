#pragma once
// A screen reader reached beside the window rather than through it: on
// Linux, Orca does not listen to the live region, so while AT-SPI says a
// screen reader runs, the client speaks through the same Speech Dispatcher
// queue the screen reader uses.
#include <string>

namespace orlune {

class ScreenReaderRoute {
public:
    virtual ~ScreenReaderRoute() = default;
    // Asked on every text, so a screen reader started or stopped meanwhile
    // is followed.
    virtual bool screen_reader_running() = 0;
    // An interrupting text first silences what the client itself is saying;
    // the screen reader's own speech is never cut off.
    virtual void say(const std::string& text, bool interrupt) = 0;
    // One line for a braille display; nothing happens when none is connected.
    virtual void braille(const std::string& line) = 0;
};

}  // namespace orlune
