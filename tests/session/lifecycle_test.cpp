/*
 * Drives ClientApp through Rig frames at chosen times to pin down the connection lifecycle. Each
 * attempt makes one opening with a 6 s deadline. Failed attempts are followed by waits of 2, 4, 8
 * and then 15 s, and a successful opening brings the wait back to 2 s. Once online the client
 * sends a greeting and its reports. Other tests check which session data end_session wipes, how
 * timers behave across a machine's sleep and which wake-ups they ask for, and that floods of texts
 * or zstd batches are shared over frames with nothing lost or reordered.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zstd.h>

#include "stand_ins.h"

namespace orlune::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Kind = session::WsEvent::Kind;

// The deadline is the first attempt's frame time plus six seconds: 0.0 + 6 = 6.0. The second frame
// at 0.1 must not open again while Connecting, so exactly one URL is recorded.
TEST(Lifecycle, FirstFrameConnectsOnceWithTheFullReadLimit) {
    Rig rig;
    rig.frame(0.0);
    rig.frame(0.1);
    EXPECT_THAT(rig.ws->urls, ElementsAre("ws://127.0.0.1:1/ws"));
    // 64 MiB is 64 × 1024 × 1024 = 67108864 bytes, checked on the size recorded for the first
    // opening.
    EXPECT_EQ(rig.ws->max_sizes[0], 64u * 1024u * 1024u);
    EXPECT_EQ(rig.app->conn_state, ConnState::Connecting);
    EXPECT_EQ(rig.app->connect_deadline, 6.0);
}

TEST(Lifecycle, WakeUpAsksTheWindowForARepaint) {
    Rig rig;
    rig.frame(0.0);
    // One wake-up must give exactly one repaint request, no more.
    rig.ws->wake();
    EXPECT_EQ(rig.shell->repaints, 1);
}

TEST(Lifecycle, GreetingSendsHelloThenReportsInFrameOrder) {
    Rig rig;
    // The sounds are given unsorted, and the expected local_sounds request lists them sorted, so
    // the client orders the names before sending them.
    rig.app->platform.local_sound_names = [] { return std::vector<std::string>{"pluie", "cloche"}; };
    rig.online();
    // With a width of 1000 the layout is expected to report compact false. The clock report's 60
    // minutes follow the UTC offset this Rig's platform gives.
    rig.app->report_layout(1000.0f);
    rig.app->report_clock();
    EXPECT_EQ(rig.app->conn_state, ConnState::Online);
    // The order is part of the rule: hello first, then voices and local_sounds from the opening,
    // then the reports in the order they were called. in_game stays false when there is no recover
    // token.
    EXPECT_THAT(
        rig.sent(),
        ElementsAre(R"(&REQ{"op":"hello","client_version":"0.16.2","compression":["zstd"],)"
                    R"("features":["speech_interrupt","windows_client","sounds"]})",
                    R"(&REQ{"op":"voices","voices":[]})",
                    R"(&REQ{"op":"local_sounds","names":["cloche","pluie"]})",
                    R"(&REQ{"op":"layout","compact":false})",
                    R"(&REQ{"op":"clock","utc_offset_minutes":60})"));
    EXPECT_FALSE(rig.app->in_game);
}

TEST(Lifecycle, RecoverTokenFollowsHelloAndEntersTheGame) {
    Rig rig;
    // A token set before opening makes the recover request follow hello directly, ahead of the
    // other opening reports.
    rig.app->recover_token = "jeton-42";
    rig.online();
    ASSERT_GE(rig.sent().size(), 2u);
    EXPECT_THAT(rig.sent()[0], HasSubstr(R"("op":"hello")"));
    EXPECT_EQ(rig.sent()[1], R"(&REQ{"op":"recover","token":"jeton-42"})");
    EXPECT_TRUE(rig.app->in_game);
    // The token is cleared once sent, so it is not there to send again.
    EXPECT_FALSE(rig.app->recover_token);
}

TEST(Lifecycle, OpenedResetsTheReportsOfThePreviousConnection) {
    Rig rig;
    rig.app->platform.local_sound_names = [] { return std::vector<std::string>{"pluie"}; };
    rig.online();
    rig.app->report_layout(1000.0f);
    rig.app->report_clock();
    // Closed, handled in the frame at 1.0, schedules a retry at 1.0 + 2 = 3.0, which the frame at
    // 3.0 acts on.
    rig.ws->deliver(Kind::Closed);
    rig.frame(1.0);
    rig.frame(3.0);  // retry
    rig.ws->deliver(Kind::Opened);
    rig.frame(3.1);
    rig.app->report_layout(1000.0f);
    rig.app->report_clock();
    // Five messages are expected again even though the same values were reported on the previous
    // connection, so an opening must forget what was last reported.
    EXPECT_EQ(rig.sent().size(), 5u);  // hello, voices, local_sounds, layout, clock again
    // After a successful opening the wait is back to 2 s, and neither a retry time nor a deadline
    // remains.
    EXPECT_EQ(rig.app->retry_delay, 2.0);
    EXPECT_FALSE(rig.app->retry_at);
    EXPECT_FALSE(rig.app->connect_deadline);
}

TEST(Lifecycle, UnchangedReportsAreNotSentAgain) {
    Rig rig;
    rig.online();
    const auto count = rig.sent().size();
    rig.frame(0.1);
    // A dirty flag forces a rescan, but the empty result equals what is already known, so no
    // local_sounds request is added.
    rig.app->local_sounds_dirty = true;  // rescanned, still no sound: nothing to say
    rig.frame(0.2);
    EXPECT_EQ(rig.sent().size(), count);
}

TEST(Lifecycle, OpenedAfterTheConnectionWasDroppedIsIgnored) {
    Rig rig;
    rig.frame(0.0);
    // The Error drops the attempt before it opens. The Opened that follows belongs to the dropped
    // connection and must bring neither Online nor hello.
    rig.ws->deliver(Kind::Error, "boom");
    rig.ws->deliver(Kind::Opened);
    rig.frame(0.1);
    EXPECT_EQ(rig.app->conn_state, ConnState::Offline);
    EXPECT_TRUE(rig.sent().empty());
}

TEST(Lifecycle, NeverOpenedIsGivenUpAfterSixSecondsAndRetriesWaitLonger) {
    Rig rig;
    LogCapture log;
    std::vector<double> opens;
    // 1001 frames at 0.1 s steps. An opening is counted whenever the number of recorded URLs grows
    // during a frame.
    for (int tick = 0; tick <= 1000; ++tick) {  // 100 s of frames every 0.1 s
        const double now = tick / 10.0;
        const auto before = rig.ws->urls.size();
        rig.frame(now);
        if (rig.ws->urls.size() != before) opens.push_back(now);
    }
    // Each attempt lasts 6 s, then waits 2, 4, 8, 15, 15 s.
    ASSERT_GE(opens.size(), 6u);
    // Trace: open at 0 and give up at 6, then wait 2 to 8. Give up at 14, wait 4 to 18. Give up at
    // 24, wait 8 to 32. Give up at 38, wait 15 to 53. Give up at 59, wait 15 (the cap) to 74.
    const double expected[] = {0.0, 8.0, 18.0, 32.0, 53.0, 74.0};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(opens[i], expected[i], 1e-9) << i;
    // The first attempt's link is dropped when its 6 s run out, and the log names that time.
    EXPECT_TRUE(rig.ws->links[0]->dropped);
    EXPECT_THAT(log.text(), HasSubstr("warning Retour à l'accueil (tentative sans réponse) à t=6"));
}

TEST(Lifecycle, ASuccessfulOpeningBringsTheWaitBackToTwoSeconds) {
    Rig rig;
    // A large wait is left as if from earlier failures. The successful opening at 10 must reset
    // it.
    rig.app->retry_delay = 15.0;
    rig.online(10.0);
    rig.ws->deliver(Kind::Error, "reset");
    // A connection that had been Online is retried at once, not after a wait.
    rig.frame(20.0);  // a settled session lost: one attempt at once
    EXPECT_EQ(rig.ws->urls.size(), 2u);
    rig.ws->deliver(Kind::Error, "refusé");
    rig.frame(20.5);
    // The refused retry at 20.5 waits the reset 2 s, not 15: 20.5 + 2 = 22.5.
    EXPECT_EQ(rig.app->retry_at, 22.5);
}

TEST(Lifecycle, OpenFailureIsLoggedAndRetried) {
    Rig rig;
    LogCapture log;
    // The opening fails at once, so the client goes Offline in the same frame and schedules the
    // retry at 0 + 2 = 2.0.
    rig.ws->fail_with = "adresse illisible";
    rig.frame(0.0);
    EXPECT_EQ(rig.app->conn_state, ConnState::Offline);
    EXPECT_EQ(rig.app->retry_at, 2.0);
    EXPECT_THAT(log.text(),
                HasSubstr("error Failed to connect to \"ws://127.0.0.1:1/ws\": adresse illisible"));
    EXPECT_THAT(log.text(),
                HasSubstr("warning Retour à l'accueil (ouverture refusée : adresse illisible) à t=0"));
}

TEST(Lifecycle, SocketErrorAndCloseGoOfflineWithTheirReasons) {
    // Error and Closed log different reasons. The error reason carries the text given with the
    // event, the close reason does not.
    for (auto [kind, reason] : {std::pair{Kind::Error, "erreur socket : connexion perdue"},
                                std::pair{Kind::Closed, "fermeture reçue"}}) {
        Rig rig;
        LogCapture log;
        rig.online();
        rig.ws->deliver(kind, "connexion perdue");
        rig.frame(1.5);
        EXPECT_EQ(rig.app->conn_state, ConnState::Offline);
        EXPECT_FALSE(rig.app->connection);
        // 1.5 + 2 = 3.5: the drop is handled in the frame at 1.5, and the wait counts from there.
        EXPECT_EQ(rig.app->retry_at, 3.5);
        EXPECT_THAT(log.text(), HasSubstr(std::string("Retour à l'accueil (") + reason + ") à t=1.5"));
    }
}

TEST(Lifecycle, EventsAfterTheConnectionEndedAreNotHandled) {
    Rig rig;
    rig.online();
    rig.ws->deliver(Kind::Text, "avant");
    // The text before Closed is handled and then wiped by the end of session. The text after
    // Closed is never handled at all.
    rig.ws->deliver(Kind::Closed);
    rig.ws->deliver(Kind::Text, "après");
    rig.frame(1.0);
    EXPECT_TRUE(rig.app->journal.empty());  // wiped by the end of session, and "après" never came
    // 1.0 + 2 = 3.0, counted from the frame that handled the close.
    EXPECT_EQ(rig.app->retry_at, 3.0);
}

TEST(Lifecycle, RefusedThenClosedWaitsForReconnectNow) {
    Rig rig;
    rig.online();
    // A refused command only stores the notice. The connection stays Online until the server
    // closes it.
    rig.ws->deliver(Kind::Text, R"(&CMD{"op":"refused","notice":"Serveur en maintenance"})");
    rig.frame(0.5);
    EXPECT_EQ(rig.app->conn_state, ConnState::Online);  // the refusal alone closes nothing
    rig.ws->deliver(Kind::Closed);
    // Frames from 0.6 s to 99.9 s bring no retry and set no retry time while the refusal notice
    // stands.
    for (int tick = 6; tick < 1000; ++tick) rig.frame(tick / 10.0);
    EXPECT_EQ(rig.ws->urls.size(), 1u);
    EXPECT_FALSE(rig.app->retry_at);
    EXPECT_EQ(rig.app->refused_notice, "Serveur en maintenance");

    // The stale larger wait shows that reconnect_now resets it to 2 s while it also opens at once
    // and clears the notice.
    rig.app->retry_delay = 8.0;
    rig.app->reconnect_now(100.0);
    EXPECT_EQ(rig.ws->urls.size(), 2u);
    EXPECT_FALSE(rig.app->refused_notice);
    EXPECT_EQ(rig.app->retry_delay, 2.0);
    EXPECT_EQ(rig.app->conn_state, ConnState::Connecting);
}

TEST(Lifecycle, ReconnectNowDropsTheOldConnectionAndTheWorldFacts) {
    Rig rig;
    rig.frame(0.0);
    // reconnect_now at 1.0 drops the pending first attempt and clears the world facts. The new
    // deadline is 1.0 + 6 = 7.0.
    rig.app->world_facts = proto::WorldFacts{3, "midi", "été", "beau", "", ""};
    rig.app->reconnect_now(1.0);
    EXPECT_TRUE(rig.ws->links[0]->dropped);
    EXPECT_FALSE(rig.app->world_facts);
    EXPECT_EQ(rig.app->connect_deadline, 7.0);
}

TEST(Lifecycle, ReturnToWelcomeEndsTheSessionAndConnectsAtOnce) {
    Rig rig;
    rig.online();
    rig.app->in_game = true;
    rig.app->retry_delay = 8.0;
    // Returning to welcome at 5.0 drops the link, leaves the game, opens afresh at once with the
    // wait reset, and sets the deadline to 5.0 + 6 = 11.0.
    rig.app->return_to_welcome(5.0);
    EXPECT_TRUE(rig.ws->links[0]->dropped);
    EXPECT_FALSE(rig.app->in_game);
    EXPECT_EQ(rig.ws->urls.size(), 2u);
    EXPECT_EQ(rig.app->conn_state, ConnState::Connecting);
    EXPECT_EQ(rig.app->retry_delay, 2.0);
    EXPECT_EQ(rig.app->connect_deadline, 11.0);
}

TEST(Lifecycle, SuspendPushesTimersBackButNeverBeyondOneWait) {
    struct Case {
        double retry_at;
        double now;
        double expected;
    };
    // Offline, retry_delay 4, last frame at 10.
    const Case cases[] = {
        {11.0, 13.0, 14.0},   // gap 3: pushed by 3, within 4 of now
        {3614.0, 3610.0, 3614.0},  // set by this frame's drain after an hour asleep: not pushed
    };
    // Case one: the last frame was at 10 and this one is at 13, a gap of 3 s, so retry_at 11
    // becomes 14. That is 1 s after now, within one 4 s wait. Case two: a push by the 3600 s gap
    // would give 7214, but the time stays at 3614, which is no later than now plus one wait.
    for (const auto& c : cases) {
        Rig rig;
        rig.app->conn_state = ConnState::Offline;
        rig.app->connect_started = true;
        rig.app->retry_delay = 4.0;
        rig.app->last_frame_time = 10.0;
        rig.app->retry_at = c.retry_at;
        rig.app->connection_timers(c.now);
        EXPECT_EQ(rig.app->retry_at, c.expected) << c.now;
        // Both retry times end after now, so neither case may open a connection.
        EXPECT_TRUE(rig.ws->urls.empty());
    }
}

TEST(Lifecycle, PendingTimersWakeOnTheSecondMarksBeforeTheirDeadline) {
    // Where the welcome screen's count of seconds changes, never more than a
    // second apart (a longer gap means the machine slept), never after the
    // deadline.
    struct Case {
        const char* what;
        ConnState state;
        double now;
        double deadline;
        double delay;
    };
    // Each delay runs to the next point where the whole seconds left change, or to the deadline if
    // that comes first. 7.5 s left gives 0.5 (down to 7). 2 s left gives 1.0 (down to 1). 0.3 s
    // left gives 0.3 (the deadline itself). 5.25 s left gives 0.25.
    const Case cases[] = {
        {"retry in 7.5 s", ConnState::Offline, 10.0, 17.5, 0.5},
        {"retry in 2 s", ConnState::Offline, 10.0, 12.0, 1.0},
        {"retry in 0.3 s", ConnState::Offline, 10.0, 10.3, 0.3},
        {"time-out in 5.25 s", ConnState::Connecting, 10.0, 15.25, 0.25},
    };
    for (const auto& c : cases) {
        Rig rig;
        // A frame at 9.9 comes before the state is forced by hand.
        rig.frame(9.9);
        rig.app->conn_state = c.state;
        // Offline with no connection is timed by retry_at, and Connecting by connect_deadline.
        if (c.state == ConnState::Offline) {
            rig.app->connection.reset();
            rig.app->retry_at = c.deadline;
        } else {
            rig.app->connect_deadline = c.deadline;
        }
        // Only the delays asked by this one call should count, so earlier ones are cleared.
        rig.shell->delays.clear();
        rig.app->connection_timers(c.now);
        // Exactly one wake-up request per call.
        ASSERT_EQ(rig.shell->delays.size(), 1u) << c.what;
        EXPECT_NEAR(rig.shell->delays[0], c.delay, 1e-9) << c.what;
    }
}

TEST(Lifecycle, EveryWayIntoOfflineAsksForTheFrameThatRetries) {
    struct Case {
        const char* name;
        std::function<void(Rig&, double)> before_frame;
    };
    // Four ways into Offline: the 6 s time-out of a silent server, a socket error, a close, and a
    // refused opening.
    const Case cases[] = {
        {"silent server", [](Rig&, double) {}},
        {"socket error", [](Rig& rig, double t) {
             // Events are delivered just before the frame of the given time: Opened at 1.0, then
             // the drop at 2.0.
             if (t == 1.0) rig.ws->deliver(Kind::Opened);
             if (t == 2.0) rig.ws->deliver(Kind::Error, "reset");
         }},
        {"closed", [](Rig& rig, double t) {
             if (t == 1.0) rig.ws->deliver(Kind::Opened);
             if (t == 2.0) rig.ws->deliver(Kind::Closed);
         }},
        {"open refused", [](Rig& rig, double) { rig.ws->fail_with = "refusé"; }},
    };
    for (const auto& c : cases) {
        Rig rig;
        int offline_frames = 0;
        // 61 frames at 0.5 s steps.
        for (int tick = 0; tick <= 60; ++tick) {  // 30 s of frames every 0.5 s
            const double now = tick / 2.0;
            c.before_frame(rig, now);
            rig.shell->delays.clear();
            rig.frame(now);
            if (rig.app->conn_state != ConnState::Offline) continue;
            ++offline_frames;
            // Nothing else may wake the window before the retry is due.
            ASSERT_TRUE(rig.app->retry_at) << c.name;
            ASSERT_FALSE(rig.shell->delays.empty()) << c.name << " at " << now;
            // The last delay asked must not carry the window past the retry time. With nothing
            // else to wake it, the retry would otherwise never run.
            EXPECT_LE(now + rig.shell->delays.back(), *rig.app->retry_at) << c.name;
        }
        // Each way must actually reach Offline within the 30 s.
        EXPECT_GT(offline_frames, 0) << c.name;
    }
}

TEST(Lifecycle, EndSessionWipesOnlyTheSessionData) {
    Rig rig;
    rig.online();
    ClientApp& app = *rig.app;
    // Handled before the end, this text is expected to reach review_lines.
    app.process_text("bonjour", 0.0);
    app.prompt = "> ";
    app.who_text = app.group_text = app.exped_text = "x";
    app.bless_text = app.curs_text = app.inter_text = "x";
    app.world_facts = proto::WorldFacts{};
    app.news = {proto::NewsArticle{}};
    app.news_offset = 10;
    app.news_total = 45;
    app.map.rooms = {proto::MapRoom{}};
    app.map.rotation = 90;
    app.in_game = app.welcome_focused = app.mask = true;
    app.input = "tapé";
    app.history = {"a"};
    app.history_pos = 0;
    app.history_stash = "x";
    app.missed_while_away = 3;
    // Outlive the session:
    app.alarms = {{"Alarme", "réveil"}};
    app.book.open = true;
    app.refused_notice = "non";
    app.font_size = 20.0f;
    app.completion_request = "att";
    app.review_lines = {"ligne"};

    // end_session clears the connection, the journal, the speech queue, the panel texts, the world
    // facts, the news, the map, the flags and the line being typed. History lines, alarms, the
    // book, the refused notice, the font size, the pending completion and the review lines outlive
    // it.
    app.end_session();

    EXPECT_FALSE(app.connection);
    EXPECT_TRUE(app.journal.empty());
    EXPECT_TRUE(app.speech_queue.empty());
    EXPECT_EQ(app.missed_while_away, 0u);
    EXPECT_EQ(app.prompt + app.who_text + app.group_text + app.exped_text + app.bless_text +
                  app.curs_text + app.inter_text,
              "");
    EXPECT_FALSE(app.world_facts);
    EXPECT_TRUE(app.news.empty());
    EXPECT_EQ(app.news_offset + app.news_total, 0u);
    EXPECT_TRUE(app.map.rooms.empty());
    EXPECT_EQ(app.map.rotation, 0);
    EXPECT_FALSE(app.in_game || app.welcome_focused || app.mask);
    EXPECT_EQ(app.input, "");
    // The history position is cleared even though the history lines remain.
    EXPECT_FALSE(app.history_pos);
    EXPECT_EQ(app.history_stash, "");

    EXPECT_EQ(app.history.size(), 1u);
    EXPECT_EQ(app.alarms.size(), 1u);
    EXPECT_TRUE(app.book.open);
    EXPECT_EQ(app.refused_notice, "non");
    EXPECT_EQ(app.font_size, 20.0f);
    EXPECT_EQ(app.completion_request, "att");
    // What arrived before the end is heard and kept for review.
    EXPECT_THAT(app.review_lines, ElementsAre("ligne", "bonjour"));
}

// Each message is prefixed with its length as four bytes, least significant first, and the whole
// buffer is compressed at level 1. Example: "ab" becomes 02 00 00 00 61 62 before compression.
std::string zstd_batch(const std::vector<std::string>& messages) {
    std::string raw;
    for (const auto& m : messages) {
        const auto n = static_cast<std::uint32_t>(m.size());
        for (int i = 0; i < 4; ++i) raw.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
        raw += m;
    }
    // The buffer is sized to the worst-case compressed size, then shrunk to the size actually
    // written.
    std::string out(ZSTD_compressBound(raw.size()), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), raw.data(), raw.size(), 1));
    return out;
}

TEST(Lifecycle, BatchMessagesShareTheFrameTime) {
    Rig rig;
    rig.online();
    const std::string anim =
        R"(&CMD{"op":"anim","id":"a","zone":{"width":5,"border":false,"align":"left"},"lines":["x"],)"
        R"("animation":"none","duration_ms":0,"cycles":0,)"
        R"("params":{"split":"halves","easing":"linear","stagger_ms":0,"fade_in":false}})";
    // Three identical animation commands arrive in one binary batch.
    rig.ws->deliver(Kind::Binary, zstd_batch({anim, anim, anim}));
    // A slow machine may share the batch over frames (a frame's work is
    // bounded in time): the animations still start together.
    rig.frame(7.25);
    // Up to 19 more frames, 0.05 s apart, let a slow machine finish the batch.
    for (int i = 1; i < 20 && rig.app->journal.size() < 3u; ++i) rig.frame(7.25 + 0.05 * i);
    ASSERT_EQ(rig.app->journal.size(), 3u);
    // Each animation starts at the frame of the batch, 7.25, even if a later frame handled it.
    for (const auto& e : rig.app->journal) EXPECT_EQ(std::get<AnimEntry>(e).start_time, 7.25);
}

TEST(Lifecycle, AFloodIsHandledAFramesWorthAtATimeWithNothingLostOrReordered) {
    Rig rig;
    rig.online();
    // 40 texts of 1 MiB, then a batch of 200 000 small messages, then a text.
    std::vector<std::string> expected;
    // Each text begins with its index and is padded with dots to 1 MiB, 40 MiB in all.
    for (int i = 0; i < 40; ++i) {
        std::string t = "gros " + std::to_string(i) + " ";
        t.resize(1 << 20, '.');
        rig.ws->deliver(Kind::Text, t);
        expected.push_back(t);
    }
    std::vector<std::string> small;
    for (int i = 0; i < 200000; ++i) small.push_back("petit " + std::to_string(i));
    rig.ws->deliver(Kind::Binary, zstd_batch(small));
    expected.insert(expected.end(), small.begin(), small.end());
    rig.ws->deliver(Kind::Text, "fin");
    expected.push_back("fin");

    std::vector<std::string> seen;
    int frames = 0;
    double now = 1.0;
    for (;;) {
        rig.shell->repaints = 0;
        // Frames are 0.01 s apart. Each handled text lands in the speech queue, which is emptied
        // here to record the order.
        rig.frame(now += 0.01);
        ++frames;
        for (auto& item : rig.app->speech_queue) seen.push_back(std::move(item.text));
        rig.app->speech_queue.clear();
        // Work is left: the next frame is asked for at once.
        if (rig.shell->repaints == 0) break;
        ASSERT_LT(frames, 10000);
    }
    EXPECT_GT(frames, 10);  // 40 MiB never goes through one frame
    EXPECT_EQ(seen, expected);
    // No incoming data may be left behind once the loop ends.
    EXPECT_TRUE(rig.ws->last().incoming.empty());
}

// While the player types, a huge text waits for a frame without keys:
// laying it out and speaking it would hold each key of the line by as
// much. Short texts go on meanwhile, and nothing changes order.
TEST(Lifecycle, AHugeTextWaitsForAFrameWithoutTheKeysOfTheLineBeingTyped) {
    Rig rig;
    rig.online();
    rig.ws->deliver(Kind::Text, "avant");
    rig.ws->deliver(Kind::Text, std::string(1 << 20, 'x'));
    rig.ws->deliver(Kind::Text, "après");
    // Keeps the first five bytes of each journal text. "apr\xc3\xa8" is the first five bytes of
    // "après" in UTF-8.
    auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& e : rig.app->journal) out.push_back(std::string(std::get<TextEntry>(e).text.view().substr(0, 5)));
        return out;
    };
    rig.shell->repaints = 0;
    // The second argument marks that keys of the line are being typed. The short text before the
    // huge one is handled, the huge one waits, and a repaint is still asked for so another frame
    // comes.
    rig.app->drain_network(1.0, true);
    EXPECT_THAT(texts(), ElementsAre("avant"));
    EXPECT_GT(rig.shell->repaints, 0) << "the next frame is asked for";
    // Still typing, so nothing more is handled: the short text after the huge one must not
    // overtake it.
    rig.app->drain_network(1.01, true);
    EXPECT_THAT(texts(), ElementsAre("avant"));
    // A frame without keys takes the huge text and the one after it, in order.
    rig.app->drain_network(1.02, false);
    EXPECT_THAT(texts(), ElementsAre("avant", "xxxxx", "apr\xc3\xa8"));
}

TEST(Lifecycle, WhatArrivesWhileAFloodIsWorkedThroughIsNotLeftWaiting) {
    Rig rig;
    rig.online();
    // Eight texts of 1 MiB each, filled with 'a' through 'h'.
    for (int i = 0; i < 8; ++i) rig.ws->deliver(Kind::Text, std::string(1 << 20, 'a' + i));
    double now = 1.0;
    rig.frame(now += 0.01);  // takes the flood, handles a frame's worth
    // Arrives now: its wake-up is the next frame, which is still busy with
    // the flood, so the frame that finishes it must look again.
    rig.ws->deliver(Kind::Text, "tard");
    std::vector<std::string> seen;
    // Frames run until one asks for no repaint. By then "tard" must have been handled, and handled
    // last.
    for (int frames = 0;; ++frames) {
        rig.shell->repaints = 0;
        rig.frame(now += 0.01);
        for (auto& item : rig.app->speech_queue) seen.push_back(std::move(item.text));
        rig.app->speech_queue.clear();
        if (rig.shell->repaints == 0) break;
        ASSERT_LT(frames, 1000);
    }
    EXPECT_TRUE(!seen.empty() && seen.back() == "tard") << seen.size() << " texts, the last one not \"tard\"";
}

TEST(Lifecycle, ABatchOfAMillionEmptyMessagesIsSharedBetweenFramesInOrder) {
    Rig rig;
    rig.online();
    // Even a million empty messages make four million bytes of length prefixes before compression.
    rig.ws->deliver(Kind::Binary, zstd_batch(std::vector<std::string>(1000000, "")));
    rig.ws->deliver(Kind::Text, "fin");
    int frames = 0;
    double now = 2.0;
    for (;;) {
        rig.shell->repaints = 0;
        rig.frame(now += 0.01);
        ++frames;
        if (rig.shell->repaints == 0) break;
        // Only against a frame that takes nothing: a slow machine (Wine,
        // sanitizers) takes a thousand frames of 8 ms for this batch.
        ASSERT_LT(frames, 100000);
    }
    // More than two frames shows that the batch was split.
    EXPECT_GT(frames, 2);  // a million messages never go through one frame
    // The text sent after the batch comes after all of it.
    ASSERT_FALSE(rig.app->journal.empty());
    // "fin" came after the batch, so it must end the journal.
    EXPECT_EQ(std::get<TextEntry>(rig.app->journal.back()).text, "fin");
}

TEST(Lifecycle, RequestsWithoutAConnectionAreDropped) {
    Rig rig;
    // With no connection, a request is dropped, send_command returns false, and no connection is
    // opened as a side effect.
    rig.app->send_request(proto::AlarmStop{});
    EXPECT_FALSE(rig.app->send_command("regarder", ScreenMode::Full));
    EXPECT_TRUE(rig.ws->links.empty());
}

}  // namespace
}  // namespace orlune::testing

namespace orlune::testing {
namespace {

// A server that never answers the opening, and a window that runs a frame
// only when the client asked to be woken: every attempt still ends at its
// deadline and the next one follows its wait, by whatever way the client
// came into Connecting.
TEST(Lifecycle, EveryWayIntoConnectingAsksForTheFrameThatChecksItsDeadline) {
    struct Case {
        const char* name;
        // start runs after the first frame at 0, so that each case reaches Connecting by its own
        // path.
        std::function<void(Rig&, double)> start;
    };
    const Case cases[] = {
        {"first frame", [](Rig&, double) {}},
        {"reconnect now", [](Rig& rig, double now) { rig.app->reconnect_now(now); }},
        {"return to welcome", [](Rig& rig, double now) { rig.app->return_to_welcome(now); }},
    };
    for (const auto& c : cases) {
        Rig rig;
        double now = 0.0;
        rig.frame(now);
        c.start(rig, now);
        std::vector<double> attempts;
        std::size_t opened = 0;
        while (now < 40.0) {
            // Openings made by start or by the previous frame are counted at the current time.
            while (rig.ws->urls.size() > opened) {
                ++opened;
                attempts.push_back(now);
            }
            const int repaints = rig.shell->repaints;
            rig.shell->delays.clear();
            rig.frame(now);
            while (rig.ws->urls.size() > opened) {
                ++opened;
                attempts.push_back(now);
            }
            // Each frame must ask either for a delayed wake-up or for a repaint. Without one, this
            // window would never run again.
            ASSERT_TRUE(!rig.shell->delays.empty() || rig.shell->repaints > repaints)
                << c.name << ": nothing wakes the window at " << now;
            // Time jumps to the earliest delay asked. With only a repaint asked it stays put, as
            // for an immediate frame.
            now += rig.shell->delays.empty() ? 0.0 : *std::min_element(rig.shell->delays.begin(), rig.shell->delays.end());
        }
        // 6 s for each attempt, then waits of 2, 4, 8 and 15 s at most.
        ASSERT_GE(attempts.size(), 3u) << c.name;
        for (std::size_t i = 1; i < attempts.size(); ++i) {
            // Any gap between attempts is at most the 6 s time-out plus the 15 s capped wait, with
            // 0.5 s of slack for wake-ups on second marks.
            EXPECT_LE(attempts[i] - attempts[i - 1], 6.0 + 15.0 + 0.5) << c.name << ", attempt " << i;
        }
        // The first gap is 6 s plus the first 2 s wait.
        EXPECT_LE(attempts[1] - attempts[0], 6.0 + 2.0 + 0.5) << c.name;
    }
}

}  // namespace
}  // namespace orlune::testing
