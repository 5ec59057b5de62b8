/*
 * Tests journal_window_keys on its own. F6 opens a snapshot of the review lines, and Escape closes
 * it and hands focus back to the input. Ctrl+arrows turn into word moves only while the window's
 * text has focus. The snapshot also carries style runs that keep each line's colour and italics.
 */
#include <gtest/gtest.h>

#include "app/client_app.h"
#include "app/model/frame_input.h"
#include "app/model/frame_plan.h"

namespace orlune {
namespace {

// A pressed key, with only Ctrl and Shift settable.
KeyEvent press(Key key, bool ctrl = false, bool shift = false) { return KeyEvent{key, true, ctrl, false, shift, false}; }

// F6 is consumed even when there is nothing to show. The snapshot joins the lines with line feeds,
// and opening it does not ask for focus on the input.
TEST(JournalWindowKeys, F6OpensASnapshotAndEscapeClosesToTheInput) {
    ClientApp app(Platform{});
    FrameInput input;
    FramePlan plan;
    input.keys = {press(Key::F6)};
    app.journal_window_keys(input, plan);
    EXPECT_FALSE(app.journal_window_text);  // nothing to review yet
    EXPECT_TRUE(input.keys[0].consumed);

    app.review_lines = {"un", "deux"};
    input.keys = {press(Key::F6)};
    app.journal_window_keys(input, plan);
    EXPECT_EQ(app.journal_window_text, "un\ndeux");
    EXPECT_TRUE(app.journal_window_opening);
    EXPECT_FALSE(plan.focus_input);

    app.review_lines.push_back("trois");  // the open window keeps its snapshot
    input.keys = {press(Key::Escape)};
    app.journal_window_keys(input, plan);
    EXPECT_TRUE(input.keys[0].consumed);
    EXPECT_FALSE(app.journal_window_text);
    EXPECT_TRUE(plan.focus_input);
}

// Escape stays unconsumed while the window is closed, so later handlers still get it.
TEST(JournalWindowKeys, EscapeIsLeftAloneWhileClosed) {
    ClientApp app(Platform{});
    FrameInput input;
    FramePlan plan;
    input.keys = {press(Key::Escape)};
    app.journal_window_keys(input, plan);
    EXPECT_FALSE(input.keys[0].consumed);
}

// Ctrl+Right becomes a forward move and Ctrl+Shift+Left a backward, extending one. The release of
// Ctrl+Right is swallowed without a move, and Ctrl+Alt+Right is left alone. Without focus, no key
// is consumed.
TEST(JournalWindowKeys, WordJumpsOnlyWhenTheTextHasTheFocus) {
    ClientApp app(Platform{});
    app.journal_window_text = "x";
    FrameInput input;
    input.keys = {press(Key::ArrowRight, true), press(Key::ArrowLeft, true, true),
                  KeyEvent{Key::ArrowRight, false, true, false, false, false},
                  KeyEvent{Key::ArrowRight, true, true, true, false, false}};  // with Alt: not a jump
    FramePlan unfocused;
    app.journal_window_keys(input, unfocused);
    EXPECT_TRUE(unfocused.word_moves.empty());
    EXPECT_FALSE(input.keys[0].consumed);

    input.journal_text_focused = true;
    FramePlan plan;
    app.journal_window_keys(input, plan);
    ASSERT_EQ(plan.word_moves.size(), 2u);
    EXPECT_TRUE(plan.word_moves[0].forward);
    EXPECT_FALSE(plan.word_moves[0].extend);
    EXPECT_FALSE(plan.word_moves[1].forward);
    EXPECT_TRUE(plan.word_moves[1].extend);
    EXPECT_TRUE(input.keys[2].consumed);  // the release goes too
    EXPECT_FALSE(input.keys[3].consumed);
}

// Run offsets count characters, not bytes. "dernière" counts as 8, so the first line ends at 25
// and "Il pleut." spans 26 to 35. The leading spaces before "Été" are gone, the line from the last
// run has no runs, and closing the window clears the styles.
TEST(JournalWindowKeys, TheWindowsTextKeepsTheLookOfEachLineAsTheJournalShowsIt) {
    ClientApp app(Platform{});
    app.in_game = true;
    app.review_lines = {"Fin de la dernière partie"};  // from the last run: look unknown
    app.speech_queue.push_back({false, "Il pleut.\n  &CLR[#ffff00]Été&ECL et gris"});
    app.speech_queue.push_back({false, "&CLR[#80c0ff|it:1]bleu&ECL"});
    app.speak_queued_text(false);
    FrameInput input;
    FramePlan plan;
    input.keys = {press(Key::F6)};
    app.journal_window_keys(input, plan);
    ASSERT_EQ(app.journal_window_text, "Fin de la dernière partie\nIl pleut.\nÉté et gris\nbleu");
    const auto look = [](Color fg, bool italic = false) { return A11yTextStyle{fg, std::nullopt, italic, false}; };
    const Color plain = app.foreground_color;
    EXPECT_EQ(app.journal_window_styles, (A11yStyleRuns{{26, 35, look(plain)},
                                                        {36, 39, look(Color{255, 255, 0, 255})},
                                                        {39, 47, look(plain)},
                                                        {48, 52, look(Color{128, 192, 255, 255}, true)}}));
    input.keys = {press(Key::F6)};
    app.journal_window_keys(input, plan);
    EXPECT_TRUE(app.journal_window_styles.empty());
}

// A line with too many runs keeps none at all. The next line still gets its own run, counted from
// 0 in that line.
TEST(JournalWindowKeys, ALineOfTooManyLooksKeepsNoneAndTheNextKeepsItsOwn) {
    ClientApp app(Platform{});
    app.in_game = true;
    std::string speckled;
    for (int i = 0; i < 200; ++i) speckled += "&CLR[#ffff00]x&ECL ";  // 400 runs
    app.speech_queue.push_back({false, speckled + "\n&CLR[#ffff00]or&ECL"});
    app.speak_queued_text(false);
    ASSERT_EQ(app.review_styles.size(), 2u);
    EXPECT_TRUE(app.review_styles[0].empty());
    EXPECT_EQ(app.review_styles[1],
              (A11yStyleRuns{{0, 2, A11yTextStyle{Color{255, 255, 0, 255}, std::nullopt, false, false}}}));
}

}  // namespace
}  // namespace orlune
