/*
 * Tests how FrameInput hands key presses to chords and how read_input_line_keys turns one frame's
 * keys into input-line actions. The second depends on whether the line is focused, masked or
 * cycling completions. The tables check both the flags raised and whether the key was marked
 * consumed, because a consumed key no longer reaches the toolkit.
 */
#include <gtest/gtest.h>

#include "app/input/input_line_keys.h"
#include "app/model/frame_input.h"

namespace orlune {
namespace {

// Builds an InputLineKeys with just the one flag named by the member pointer set, as the expected
// value of a table row.
InputLineKeys only(bool InputLineKeys::*flag) {
    InputLineKeys keys;
    keys.*flag = true;
    return keys;
}

// A pressed key with ctrl, alt and shift in that order.
KeyEvent press(Key key, bool ctrl = false, bool alt = false, bool shift = false) {
    return KeyEvent{key, true, ctrl, alt, shift, false};
}

// A modifier the chord names must be held and Ctrl must not be held unless named, while unnamed
// Alt and Shift are ignored; a taken press is marked consumed.
TEST(FrameInput, ModifierRules) {
    struct Case {
        KeyEvent event;
        Chord chord;
        bool taken;
    };
    const Case cases[] = {
        {press(Key::F1), {Key::F1}, true},
        {press(Key::F1, false, true), {Key::F1}, true},           // Alt not named: ignored
        {press(Key::F1, true), {Key::F1}, false},                 // Ctrl not named: refused
        {press(Key::ArrowUp), {Key::ArrowUp, false, true}, false},  // named Alt missing
        {press(Key::ArrowUp, false, true, true), {Key::ArrowUp, false, true}, true},
        {KeyEvent{Key::F6, false}, {Key::F6}, false},            // releases are never taken
        {press(Key::Space, true), {Key::Space, true}, true},
        {press(Key::Tab, false, false, true), {Key::Tab}, true},  // Shift+Tab matches Tab too
    };
    for (const auto& c : cases) {
        FrameInput input;
        input.keys.push_back(c.event);
        EXPECT_EQ(input.take_press(c.chord), c.taken);
        EXPECT_EQ(input.keys[0].consumed, c.taken);
    }
}

// Enter is reported whatever modifiers are held, and reporting it leaves it unconsumed.
TEST(FrameInput, EnterCountsWithAnyModifierAndStaysForTheToolkit) {
    FrameInput input;
    input.keys.push_back(press(Key::Enter, true, true, true));
    EXPECT_TRUE(input.enter_pressed());
    EXPECT_FALSE(input.keys[0].consumed);
}

TEST(FrameInput, ReleasesAlwaysReachTheToolkit) {
    // Enter pressed on the welcome screen's button, released once the
    // game's field has the keyboard: the toolkit saw the press and must see
    // the release, or it holds Enter down and the field keeps letting go.
    FrameInput input;
    input.keys = {KeyEvent{Key::Enter, false}, press(Key::Enter), KeyEvent{Key::Tab, false}, press(Key::Other)};
    // Focused, not masked, no completion: the pressed Enter is taken from the toolkit, while the
    // Enter release, though marked consumed, still passes through reaches_toolkit.
    read_input_line_keys(input, true, false, false);
    EXPECT_TRUE(input.keys[0].consumed);
    EXPECT_TRUE(input.reaches_toolkit(0));
    EXPECT_FALSE(input.reaches_toolkit(1));
    // The Tab release and the unrelated press are untouched.
    EXPECT_TRUE(input.reaches_toolkit(2));
    EXPECT_TRUE(input.reaches_toolkit(3));
}

// With Shift held the Tab press completes backward only, even though take_press would also match
// it to a plain Tab chord.
TEST(InputLineKeys, ShiftTabIsNotAlsoTab) {
    FrameInput input;
    input.keys = {press(Key::Tab, false, false, true)};
    auto keys = read_input_line_keys(input, true, false, false);
    EXPECT_TRUE(keys.complete_backward);
    EXPECT_FALSE(keys.complete_forward);
}

// Arrows need focus and no mask; Tab or Ctrl+Space complete forward; Ctrl+Tab and masked Tab are
// swallowed with no action. Escape acts only while completion cycles, focused or not, and is
// otherwise swallowed only when the line is focused. Enter is swallowed whenever the line is
// focused.
TEST(InputLineKeys, DispatchByFocusMaskAndCompletion) {
    struct Case {
        const char* name;
        KeyEvent event;
        bool focused, mask, completion;
        InputLineKeys expected;
        bool consumed;
    };
    const Case cases[] = {
        {"up", press(Key::ArrowUp), true, false, false, only(&InputLineKeys::history_up), true},
        {"down", press(Key::ArrowDown), true, false, false, only(&InputLineKeys::history_down), true},
        {"up unfocused", press(Key::ArrowUp), false, false, false, {}, false},
        {"up masked", press(Key::ArrowUp), true, true, false, {}, false},
        {"tab", press(Key::Tab), true, false, false, only(&InputLineKeys::complete_forward), true},
        {"ctrl space", press(Key::Space, true), true, false, false, only(&InputLineKeys::complete_forward), true},
        {"plain space", press(Key::Space), true, false, false, {}, false},
        {"ctrl tab", press(Key::Tab, true), true, false, false, {}, true},  // kept in the field
        {"tab masked stays", press(Key::Tab), true, true, false, {}, true},
        {"escape cycling", press(Key::Escape), false, true, true, only(&InputLineKeys::escape), true},
        {"escape idle focused", press(Key::Escape), true, false, false, {}, true},  // kept from the field
        {"escape idle", press(Key::Escape), false, false, false, {}, false},
        // The field would let go of the focus on Enter; the frame sends the line.
        {"enter focused", press(Key::Enter), true, false, false, {}, true},
        {"enter masked", press(Key::Enter), true, true, false, {}, true},
        {"enter elsewhere", press(Key::Enter), false, false, false, {}, false},
    };
    for (const auto& c : cases) {
        FrameInput input;
        input.keys = {c.event};
        auto keys = read_input_line_keys(input, c.focused, c.mask, c.completion);
        EXPECT_EQ(keys.history_up, c.expected.history_up) << c.name;
        EXPECT_EQ(keys.history_down, c.expected.history_down) << c.name;
        EXPECT_EQ(keys.complete_forward, c.expected.complete_forward) << c.name;
        EXPECT_EQ(keys.complete_backward, c.expected.complete_backward) << c.name;
        EXPECT_EQ(keys.escape, c.expected.escape) << c.name;
        EXPECT_EQ(input.keys[0].consumed, c.consumed) << c.name;
        // Consuming Enter does not hide it from enter_pressed, so the frame can still send the
        // line.
        EXPECT_EQ(input.enter_pressed(), c.event.key == Key::Enter) << c.name;
    }
}

}  // namespace
}  // namespace orlune
