// The window-free half of the frame, against a recording connection.
#include <gtest/gtest.h>

#include <algorithm>

#include "../speech/speech_fakes.h"
#include "app/client_app.h"
#include "app/model/frame_input.h"
#include "app/model/frame_plan.h"
#include "frame_harness.h"
#include "speech/voice_engine.h"

namespace orlune {
namespace {

TEST(FrameSteps, LayoutFollowsWidthAndMeasuredColumns) {
    Harness h;
    h.frame(699);
    EXPECT_EQ(h.take("layout"), std::vector<std::string>{R"({"op":"layout","compact":true})"});
    EXPECT_TRUE(h.app.compact);

    // The journal view measures the columns while drawing; the next frame
    // reports them.
    h.app.text_columns = 80;
    h.frame(699);
    EXPECT_EQ(h.take("layout"), std::vector<std::string>{R"({"op":"layout","compact":true,"columns":80})"});
    h.frame(699);
    EXPECT_TRUE(h.take("layout").empty());

    // A wide window reports the columns its journal shows, which the side
    // panels may leave well under the window's width.
    h.frame(700);
    EXPECT_EQ(h.take("layout"), std::vector<std::string>{R"({"op":"layout","compact":false,"columns":80})"});
    EXPECT_FALSE(h.app.compact);
    h.app.text_columns = 64;
    h.frame(1024);
    EXPECT_EQ(h.take("layout"), std::vector<std::string>{R"({"op":"layout","compact":false,"columns":64})"});

    h.app.screen_reader = true;
    h.frame(300);
    EXPECT_TRUE(h.take("layout").empty());  // never compact with a screen reader
}

TEST(FrameSteps, ClockSentOnceAndAgainOnChange) {
    Harness h;
    long offset = 5 * 3600 + 1800;
    h.app.platform.utc_offset_seconds = [&] { return offset; };
    h.frame(800);
    EXPECT_EQ(h.take("clock"), std::vector<std::string>{R"({"op":"clock","utc_offset_minutes":330})"});
    h.frame(800);
    EXPECT_TRUE(h.take("clock").empty());
    offset = -(3 * 3600 + 1800);
    h.frame(800);
    EXPECT_EQ(h.take("clock"), std::vector<std::string>{R"({"op":"clock","utc_offset_minutes":-210})"});
}

TEST(FrameSteps, F1IsAlwaysTakenAndAsksHelpOnlyForAScreenReaderOnline) {
    struct Case {
        bool screen_reader;
        ConnState state;
        bool sent;
    };
    for (auto c : {Case{true, ConnState::Online, true}, Case{false, ConnState::Online, false},
                   Case{true, ConnState::Offline, false}}) {
        Harness h;
        h.app.screen_reader = c.screen_reader;
        h.frame(800);
        h.app.conn_state = c.state;
        h.take("keyboard_help");
        h.frame(800, {KeyEvent{Key::F1, true, false, true, false, false}});  // Alt does not matter
        EXPECT_TRUE(h.last_input.keys[0].consumed);
        EXPECT_EQ(h.take("keyboard_help").size(), c.sent ? 1u : 0u);
    }
}

TEST(FrameSteps, CloseRequestHidesTheWindowInTheSameFrame) {
    Harness h;
    FrameInput input;
    input.width = 800;
    input.close_requested = true;
    EXPECT_TRUE(h.app.update_before_panels(input).hide_window);
}

TEST(FrameSteps, GameViewForgetsTheAnnouncedStateAndReadsInputKeys) {
    Harness h;
    h.frame(800);
    EXPECT_EQ(h.app.announced_state, ConnState::Online);

    h.app.in_game = true;
    h.app.history = {"nord", "sud"};
    FrameInput input;
    input.width = 800;
    input.input_field_focused = true;
    input.keys = {KeyEvent{Key::ArrowUp, true, false, false, false, false}};
    auto plan = h.app.update_before_panels(input);
    EXPECT_FALSE(h.app.announced_state);
    EXPECT_EQ(plan.panels.mode, ScreenMode::Centered);
    EXPECT_EQ(h.app.input, "sud");
    EXPECT_TRUE(plan.input_replaced);
    EXPECT_TRUE(input.keys[0].consumed);
}

TEST(FrameSteps, ReviewKeysNeedLinesAndAlt) {
    Harness h;
    h.app.review_lines = {"un", "deux"};
    h.app.review_pos = 2;
    h.frame(800, {KeyEvent{Key::ArrowUp, true, true, true, false, false}});  // Ctrl+Alt: not ours
    EXPECT_FALSE(h.last_input.keys[0].consumed);
    EXPECT_EQ(h.app.review_pos, 2u);
    h.frame(800, {KeyEvent{Key::ArrowUp, true, false, true, false, false}});
    EXPECT_TRUE(h.last_input.keys[0].consumed);
    EXPECT_EQ(h.app.review_pos, 1u);
}

TEST(FrameSteps, CtrlTapFollowsEachKeyEventsOwnModifiers) {
    // The platform's live state is read once the whole queue is pumped, so
    // for a quick tap it already says "released" in the frame of the press;
    // only the events themselves tell the press apart from the release.
    const KeyEvent ctrl_down{Key::Control, true, true, false, false, false};
    const KeyEvent ctrl_up{Key::Control, false, false, false, false, false};
    const KeyEvent ctrl_c{Key::Other, true, true, false, false, false};
    struct Case {
        const char* name;
        std::vector<std::vector<KeyEvent>> frames;
        int cancels;
    };
    const Case cases[] = {
        {"quick tap", {{ctrl_down}, {ctrl_up}}, 1},
        {"held over an idle frame", {{ctrl_down}, {}, {ctrl_up}}, 1},
        {"Ctrl+C", {{ctrl_down}, {ctrl_c}, {ctrl_up}}, 0},
        {"Shift+Ctrl", {{KeyEvent{Key::Control, true, true, false, true, false}}, {ctrl_up}}, 0},
    };
    for (const auto& c : cases) {
        Harness h;
        auto voice = std::make_shared<testing::VoiceLog>();
        h.app.voice_settings.builtin = true;
        h.app.voice_engine = std::make_unique<testing::RecordingVoice>(voice);
        for (const auto& keys : c.frames) h.frame(800, keys);
        EXPECT_EQ(voice->cancels, c.cancels) << c.name;
    }
}

}  // namespace
}  // namespace orlune
