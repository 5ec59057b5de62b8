/*
 * Reads one frame's key events for the client's own bindings before the toolkit gets them.
 * take_press marks matching presses consumed, and reaches_toolkit then withholds those presses,
 * but never a release, from the toolkit. typing tells whether anything beyond the listed function
 * keys, Escape and Control was pressed, and HeldModifiers carries the modifier state from frame to
 * frame.
 */
#include "app/model/frame_input.h"

namespace orlune {

bool chord_matches(const KeyEvent& event, Chord chord) {
    if (event.key != chord.key || !event.pressed) return false;
    // Ctrl must match exactly, while Alt and Shift are checked only when the chord names them: a
    // Ctrl+Shift+F press matches a Ctrl+F chord, but a Ctrl+F press does not match a plain F
    // chord.
    if (chord.ctrl != event.ctrl) return false;
    if (chord.alt && !event.alt) return false;
    if (chord.shift && !event.shift) return false;
    return true;
}

bool FrameInput::take_press(Chord chord) {
    bool found = false;
    // The loop runs on past the first match, so two presses of the chord in one frame are both
    // consumed and neither reaches the toolkit.
    for (auto& event : keys) {
        if (!event.consumed && chord_matches(event, chord)) {
            event.consumed = true;
            found = true;
        }
    }
    return found;
}

bool FrameInput::enter_pressed() const {
    for (const auto& event : keys) {
        if (event.key == Key::Enter && event.pressed) return true;
    }
    return false;
}

bool FrameInput::typing() const {
    // Typed text or a paste counts as typing even in a frame with no key event.
    if (typed_text || paste) return true;
    for (const auto& event : keys) {
        if (!event.pressed) continue;
        switch (event.key) {
        case Key::F1:
        case Key::F2:
        case Key::F6:
        case Key::F7:
        case Key::Escape:
        // The break leaves only the switch, and the scan goes on to the next event.
        case Key::Control: break;
        default: return true;
        }
    }
    return false;
}

bool FrameInput::reaches_toolkit(std::size_t i) const { return !keys[i].consumed || !keys[i].pressed; }

void HeldModifiers::follow(const std::vector<KeyEvent>& keys) {
    if (keys.empty()) return;
    // Only the last event counts, as each event carries the modifiers at its own moment.
    ctrl = keys.back().ctrl;
    alt = keys.back().alt;
    shift = keys.back().shift;
}

}  // namespace orlune
