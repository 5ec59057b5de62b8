#include <gtest/gtest.h>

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
    EXPECT_TRUE(app.book.chapters.empty());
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

}  // namespace
}  // namespace orlune
