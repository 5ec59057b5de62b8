#include <gtest/gtest.h>

#include "app/book/book_layout.h"
#include "app/client_app.h"
#include "app/model/frame_input.h"
#include "app/model/frame_plan.h"

namespace orlune {
namespace {

KeyEvent press(Key key, bool shift = false) { return KeyEvent{key, true, false, false, shift, false}; }

constexpr const char* kBook =
    R"(&CMD{"op":"book","title":"Chroniques","version":"2","chapters":[)"
    R"({"title":"I","content":"Au début"},{"title":"II","content":"Ensuite"}]})";

struct Keys {
    FrameInput input;
    FramePlan plan;
};

Keys run(ClientApp& app, std::vector<KeyEvent> keys, bool reader_focused) {
    Keys k;
    k.input.keys = std::move(keys);
    k.input.book_focused = reader_focused;
    app.book_reader_keys(k.input, k.plan);
    return k;
}

TEST(BookReaderKeys, ABookArrivingTakesTheKeyboardAndF7GoesBackAndForth) {
    ClientApp app(Platform{});
    app.process_text(kBook, 0.0);
    EXPECT_TRUE(app.book_focus_requested);
    app.book_focus_requested = false;

    auto k = run(app, {press(Key::F7)}, false);
    EXPECT_TRUE(k.input.keys[0].consumed);
    EXPECT_TRUE(app.book_focus_requested);
    EXPECT_FALSE(k.plan.focus_input);

    app.book_focus_requested = false;
    k = run(app, {press(Key::F7)}, true);
    EXPECT_TRUE(k.plan.focus_input);
    EXPECT_FALSE(app.book_focus_requested);
    EXPECT_TRUE(app.book.open);
}

TEST(BookReaderKeys, TabWalksTheReaderAndEscapeClosesItToTheInput) {
    ClientApp app(Platform{});
    app.process_text(kBook, 0.0);
    auto k = run(app, {press(Key::Tab, true)}, true);
    EXPECT_TRUE(k.plan.book_tab_backward);
    EXPECT_FALSE(k.plan.book_tab_forward);
    k = run(app, {press(Key::Tab)}, true);
    EXPECT_TRUE(k.plan.book_tab_forward);

    k = run(app, {press(Key::Escape)}, true);
    EXPECT_TRUE(k.input.keys[0].consumed);
    EXPECT_TRUE(k.plan.focus_input);
    EXPECT_FALSE(app.book.open);
    // Closed, not forgotten: F7 opens the same book again.
    EXPECT_EQ(app.book.chapters.size(), 2u);
}

TEST(BookReaderKeys, KeysAreLeftAloneWhenTheReaderIsElsewhereOrClosed) {
    ClientApp app(Platform{});
    auto k = run(app, {press(Key::F7), press(Key::Escape), press(Key::Tab)}, false);
    for (const auto& key : k.input.keys) EXPECT_FALSE(key.consumed);
    EXPECT_FALSE(app.book_focus_requested);

    app.process_text(kBook, 0.0);
    k = run(app, {press(Key::Escape), press(Key::Tab)}, false);  // the input line's keys
    for (const auto& key : k.input.keys) EXPECT_FALSE(key.consumed);
    EXPECT_TRUE(app.book.open);
}

TEST(BookReaderKeys, F7LeavesFromEitherPaneAndComesBackToItUntilTheServerClosesTheBook) {
    struct Case {
        const char* from;
        bool reader_focused;
        bool text_focused;
        Key key;
    };
    const Case cases[] = {
        {"F7 in the chapter list", true, false, Key::F7},
        {"F7 in the text", true, true, Key::F7},
        {"Escape in the chapter list", true, false, Key::Escape},
        {"Escape in the text", true, true, Key::Escape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        ClientApp app(Platform{});
        app.process_text(kBook, 0.0);
        app.book_focus_requested = false;
        app.book.current = 1;
        Keys k;
        k.input.keys = {press(c.key)};
        k.input.book_focused = c.reader_focused;
        k.input.book_text_focused = c.text_focused;
        app.book_reader_keys(k.input, k.plan);
        EXPECT_TRUE(k.input.keys[0].consumed);
        EXPECT_TRUE(k.plan.focus_input);
        EXPECT_FALSE(app.book_focus_requested);

        // From the input line F7 brings the keyboard back to the same
        // book, chapter and pane, shown again if Escape had closed it.
        k = run(app, {press(Key::F7)}, false);
        EXPECT_TRUE(k.input.keys[0].consumed);
        EXPECT_FALSE(k.plan.focus_input);
        EXPECT_TRUE(book_window_shown(app.book));
        EXPECT_TRUE(app.book_takes_keyboard());
        EXPECT_EQ(app.book_focus_text, c.text_focused);
        EXPECT_EQ(app.book.current, 1u);
    }

    // The server closes it: F7 is then no key of the reader's.
    ClientApp app(Platform{});
    app.process_text(kBook, 0.0);
    run(app, {press(Key::Escape)}, true);
    app.process_text(R"(&CMD{"op":"book","title":"","version":"","chapters":[]})", 1.0);
    auto k = run(app, {press(Key::F7)}, false);
    EXPECT_FALSE(k.input.keys[0].consumed);
    EXPECT_FALSE(book_window_shown(app.book));
    EXPECT_FALSE(app.book_focus_requested);
}

TEST(BookHandoff, ABookArrivingWaitsForTheTypingToPauseAndSaysHowToLeaveAndComeBack) {
    ClientApp app(Platform{});
    app.in_game = true;
    app.process_text(kBook, 10.0);
    // Each frame: its time, whether something was typed in it, and whether
    // the reader may take the keyboard at its end.
    struct Step {
        double time;
        bool typed;
        bool key_press;
        bool reader_takes;
    };
    const Step steps[] = {
        {10.05, true, false, false},   // the rest of a command, as text
        {10.2, false, true, false},    // Backspace or Enter
        {10.45, false, false, false},  // only 0.25 s since the last key
        {10.5, false, false, true},
        {10.6, true, false, true},     // the reader has it now
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.time);
        FrameInput input;
        input.time = step.time;
        input.typed_text = step.typed;
        if (step.key_press) input.keys = {press(Key::Other)};
        app.book_handoff_step(input);
        EXPECT_EQ(app.book_takes_keyboard(), step.reader_takes);
    }
    // F1, F2, F6, F7, Escape and a lone Ctrl are no typing.
    app.process_text(kBook, 20.0);
    FrameInput input;
    input.time = 20.4;
    input.keys = {press(Key::F1), press(Key::F2), press(Key::F6), press(Key::Escape), press(Key::Control)};
    app.book_handoff_step(input);
    EXPECT_TRUE(app.book_takes_keyboard());

    // The arrival is said after the text before it, and kept for review.
    ASSERT_FALSE(app.speech_queue.empty());
    app.speak_pending();
    EXPECT_EQ(app.review_lines.back(),
              "Livre ouvert : Chroniques. F7 ou Échap pour revenir à la saisie, F7 pour y retourner.");
}

}  // namespace
}  // namespace orlune
