#pragma once
// One frame's input, read from the platform events before the toolkit sees
// them. Keys taken by the client's own logic are marked consumed and never
// reach the toolkit.
#include <cstddef>
#include <optional>
#include <vector>

namespace orlune {

enum class Key { ArrowUp, ArrowDown, ArrowLeft, ArrowRight, Home, End, F1, F2, F6, F7, Escape, Enter, Tab, Space, Control, Other };

struct KeyEvent {
    Key key = Key::Other;
    bool pressed = false;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool consumed = false;
};

// Modifiers a key binding names; Ctrl must be absent unless named, Alt and
// Shift only matter when named.
struct Chord {
    Key key = Key::Other;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};

struct FrameInput {
    double time = 0.0;
    float width = 0.0f;
    float height = 0.0f;
    bool focused = true;
    bool close_requested = false;
    std::vector<KeyEvent> keys;
    bool typed_text = false;
    bool paste = false;
    // Which of the client's own fields held the keyboard focus at the end of
    // the previous frame.
    bool input_field_focused = false;
    bool journal_text_focused = false;
    // The book reader: its chapter list or its text; its text alone.
    bool book_focused = false;
    bool book_text_focused = false;

    // True when a press of the chord is in this frame; every such press is
    // consumed.
    bool take_press(Chord chord);
    // Enter pressed, whatever the modifiers; left for the toolkit.
    bool enter_pressed() const;
    // Whether the toolkit gets the key event at index i. A release always
    // does: one it missed would leave a key it saw pressed held down for
    // ever, repeating (a held Enter keeps ending the field's editing).
    bool reaches_toolkit(std::size_t i) const;
};

bool chord_matches(const KeyEvent& event, Chord chord);

// The modifiers held, as the key events tell them: each event carries the
// state at its own moment. The platform's live state is no use here, as it
// already includes the release of a key whose press this frame still reads.
struct HeldModifiers {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;

    // After this frame's events; a frame without any keeps the last state.
    void follow(const std::vector<KeyEvent>& keys);
};

}  // namespace orlune
