#pragma once
// Keys the screen reader takes never reach the client. The window reports
// each key twice: first as the windowing system's raw event, which the
// screen reader is shown, then as the toolkit's key event, followed by the
// text the key typed. The gate drops the key event and its text when the
// screen reader took the key.
#include <optional>

namespace orlune {

enum class WindowEventKind { KeyPress, KeyRelease, Text, Other };

class ScreenReaderKeyGate {
public:
    // The screen reader's answer for the next key event.
    void screen_reader_answered(bool taken) { answer_ = taken; }
    // Whether the event goes on to the client.
    bool passes(WindowEventKind kind);

private:
    std::optional<bool> answer_;
    bool drop_text_ = false;
};

}  // namespace orlune
