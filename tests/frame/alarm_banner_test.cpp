// The alarm banner's rules and its way out: one stop for all, from the
// mouse or the keyboard.
#include <gtest/gtest.h>

#include <utility>

#include "app/alarm/alarm_banner.h"
#include "frame_harness.h"

namespace orlune {
namespace {

const KeyEvent kEscape{Key::Escape, true, false, false, false, false};

TEST(AlarmBanner, PulseSwingsBetweenTwoAmbers) {
    struct Case {
        float a;
        Color fill;
    };
    const Case cases[] = {
        {0.0f, {200, 70, 20, 255}},
        {1.0f, {240, 154, 30, 255}},
        {0.5f, {220, 112, 25, 255}},
        {0.3f, {212, 95, 23, 255}},  // truncated: 212, 95.2, 23
    };
    for (const auto& c : cases) EXPECT_EQ(alarm_fill(c.a), c.fill) << c.a;
    // Once every 1.6 seconds: dark at 1.2 s, bright at 0.4 s, mid-way at 0.
    EXPECT_NEAR(alarm_pulse(0.0), 0.5f, 1e-6);
    EXPECT_NEAR(alarm_pulse(0.4), 1.0f, 1e-6);
    EXPECT_NEAR(alarm_pulse(1.2), 0.0f, 1e-6);
    EXPECT_NEAR(alarm_pulse(1.6 + 0.4), 1.0f, 1e-6);
}

TEST(AlarmBanner, TitleOfTheNewestAndTheCount) {
    struct Case {
        std::vector<Alarm> alarms;
        std::string title;
    };
    const Case cases[] = {
        {{{"Réveil", "Debout"}}, "Réveil"},
        {{{"Réveil", "Debout"}, {"Siège", "Aux remparts"}}, "Siège — 2 alarmes"},
        {{{"a", "1"}, {"b", "2"}, {"Incendie", "3"}}, "Incendie — 3 alarmes"},
    };
    for (const auto& c : cases) EXPECT_EQ(alarm_title(c.alarms), c.title);
}

TEST(AlarmBanner, TopQuarterLessTheMarginsAndRoomForTheMessages) {
    const auto size = alarm_banner_size(800.0f, 600.0f);
    EXPECT_EQ(size.width, 800.0f);
    EXPECT_EQ(size.height, 150.0f);
    EXPECT_EQ(size.content_width, 776.0f);
    EXPECT_EQ(size.content_height, 126.0f);
    const auto tiny = alarm_banner_size(20.0f, 60.0f);
    EXPECT_EQ(tiny.content_width, 10.0f);
    EXPECT_EQ(tiny.content_height, 10.0f);
    EXPECT_FLOAT_EQ(alarm_messages_height(100.0f, 15.0f), 100.0f - 39.0f - 8.0f);
    EXPECT_FLOAT_EQ(alarm_messages_height(30.0f, 15.0f), 20.0f);
}

// At 800×600 the messages had 54 points for two lines of 27 and a gap of
// 4: the second line showed cut through its middle.
TEST(AlarmBanner, TheMessagesShowWholeLinesOnly) {
    struct Case {
        float height, row, spacing, shown;
    };
    const Case cases[] = {
        {54, 27, 4, 27},   // 800×600: one line, not one and nine tenths
        {58, 27, 4, 58},   // two lines and their gap, exactly
        {104, 27, 4, 89},  // 1280×800: three lines
        {20, 27, 4, 20},   // not one line's room: all of it, still scrollable
        {27, 27, 0, 27},
        {60, 0, 4, 60},    // nothing measured: unchanged
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(whole_message_rows(c.height, c.row, c.spacing), c.shown) << c.height;
    }
}

// Under the title at fs 15 (21 points and a gap of 4), with the stop
// button of 33 points below.
TEST(AlarmBanner, TheMessagesTakeTheRoomAboveTheButton) {
    struct Case {
        float available, shown;
    };
    const Case cases[] = {
        {126.0f - 25.0f, 58.0f},  // 800×600: both alarms of two, whole
        {176.0f - 25.0f, 89.0f},  // 1280×800: three
        {40.0f, 20.0f},           // the banner's least: not one line's room
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(alarm_messages_area(c.available, 15.0f, 33.0f, 4.0f), c.shown);
}

TEST(AlarmBanner, StoppingSendsOneStopForEveryAlarmAndTheServersOffSendsNothing) {
    Harness h;
    for (const char* title : {"a", "b", "c"}) {
        h.app.process_text(std::string(R"(&CMD{"op":"alarm","title":")") + title + R"(","message":"m"})", 0.0);
    }
    ASSERT_EQ(h.app.alarms.size(), 3u);
    h.app.dismiss_alarms();
    EXPECT_TRUE(h.app.alarms.empty());
    EXPECT_EQ(h.take("alarm_stop"), std::vector<std::string>{R"({"op":"alarm_stop"})"});

    h.app.process_text(R"(&CMD{"op":"alarm","title":"a","message":"m"})", 0.0);
    h.app.process_text(R"(&CMD{"op":"alarm_off"})", 0.0);
    EXPECT_TRUE(h.app.alarms.empty());
    EXPECT_TRUE(h.take("alarm_stop").empty());

    // Offline the alarms go all the same; nothing is sent. The server
    // closes the connection and the client's own frame takes it in.
    struct ClosingEvents : session::WsReceiver {
        bool closed = false;
        void drain(std::vector<session::WsEvent>& out) override {
            if (!std::exchange(closed, true)) out.push_back({session::WsEvent::Kind::Closed, {}});
        }
    };
    h.app.connection = session::WsConnection{h.sender, std::make_shared<ClosingEvents>()};
    h.app.process_text(R"(&CMD{"op":"alarm","title":"a","message":"m"})", 0.0);
    h.frame(1000);
    ASSERT_EQ(h.app.conn_state, ConnState::Offline);
    h.sender->sent.clear();
    h.app.dismiss_alarms();
    EXPECT_TRUE(h.app.alarms.empty());
    EXPECT_TRUE(h.sender->sent.empty());
}

TEST(AlarmBanner, EscapeLeadsToTheStopButtonUnlessACompletionWantsIt) {
    struct Case {
        const char* name;
        bool alarm;
        bool in_game;
        bool completing;
        bool journal_window;
        bool taken;
        bool consumed;  // no panel drawn after the keys sees the Escape
    };
    const Case cases[] = {
        {"in the game", true, true, false, false, true, true},
        {"on the welcome screen", true, false, false, false, true, true},
        {"no alarm: the field's own Escape", false, true, false, false, false, true},
        {"no alarm on the welcome screen", false, false, false, false, false, false},
        {"completion first", true, true, true, false, false, true},
        // The alarm's "Échap puis Entrée" must not close the journal window.
        {"journal window open", true, true, false, true, true, true},
    };
    for (const auto& c : cases) {
        Harness h;
        h.app.in_game = c.in_game;
        h.app.prompt = "PV 42";
        if (c.alarm) h.app.alarms.push_back({"Réveil", "Debout"});
        if (c.completing) h.app.completion = Completion{"", "", {"nord"}, "", 0};
        if (c.journal_window) h.app.journal_window_text = "texte";
        FrameInput input;
        input.width = 1000;
        input.input_field_focused = c.in_game;
        input.keys = {kEscape};
        const FramePlan plan = h.app.update_before_panels(input);
        EXPECT_EQ(plan.alarm_escape, c.taken) << c.name;
        EXPECT_FALSE(plan.buttons_escape) << c.name;
        EXPECT_EQ(input.keys[0].consumed, c.consumed) << c.name;
    }
}

}  // namespace
}  // namespace orlune
