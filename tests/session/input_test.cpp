/*
 * Tests the input side of ClientApp: send_command and its history, the history keys, completion
 * answered by the server, and the layout and clock reports. Each test builds a Rig, often online
 * so that sent() records what goes to the server, then calls the app's input handlers and checks
 * the line, history, announcements and sent requests. Completion takes two steps:
 * on_completion_key sends a complete request and keeps completion_request until an answer for the
 * same line comes in through apply_cmd.
 */
#include <gmock/gmock.h>
#include <algorithm>
#include <gtest/gtest.h>

#include "stand_ins.h"

namespace orlune::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SendCommand, ReturnCommandSendsNothing) {
    // The return command matches regardless of case and surrounding blanks; send_command reports
    // true and sends nothing.
    for (const char* text : {"/unlog", "/UNLOG ", "  /UnLog\t"}) {
        Rig rig;
        rig.online();
        const auto before = rig.sent().size();
        EXPECT_TRUE(rig.app->send_command(text, ScreenMode::Centered)) << text;
        EXPECT_EQ(rig.sent().size(), before) << text;
    }
}

TEST(SendCommand, SentExactlyAsTyped) {
    Rig rig;
    rig.online();
    rig.sent().clear();
    rig.app->review_lines = {"a", "b"};
    // With an argument it is not the return command: the call gives false and the text is sent as
    // typed, blanks and empty text included.
    EXPECT_FALSE(rig.app->send_command("/unlog maintenant", ScreenMode::Full));
    EXPECT_FALSE(rig.app->send_command("  regarder  ", ScreenMode::Full));
    EXPECT_FALSE(rig.app->send_command("", ScreenMode::Full));
    EXPECT_THAT(rig.sent(), ElementsAre("/unlog maintenant", "  regarder  ", ""));
    // review_pos ends at 2, the size of review_lines.
    EXPECT_EQ(rig.app->review_pos, 2u);
}

TEST(SendCommand, RecordingRules) {
    struct Case {
        std::vector<std::string> commands;
        ScreenMode mode;
        bool mask;
        std::vector<std::string> history;
    };
    // Commands are recorded after trimming, and a repeat of the newest entry is dropped but not of
    // an older one. "!" commands, blank text, Centered mode and masked input are not recorded,
    // while the return command is, trimmed.
    const Case cases[] = {
        {{"  look  "}, ScreenMode::Full, false, {"look"}},
        {{"look", "look"}, ScreenMode::Full, false, {"look"}},
        {{"look", "north", "look"}, ScreenMode::Full, false, {"look", "north", "look"}},
        {{"!rejouer", "   "}, ScreenMode::Full, false, {}},
        {{"look"}, ScreenMode::Centered, false, {}},
        {{"motdepasse"}, ScreenMode::Full, true, {}},
        {{"/UnLog "}, ScreenMode::Full, false, {"/UnLog"}},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.app->mask = c.mask;
        for (const auto& command : c.commands) rig.app->send_command(command, c.mode);
        EXPECT_EQ(rig.app->history, c.history) << c.commands[0];
    }
}

TEST(SendCommand, HistoryKeepsTheNewestHundred) {
    Rig rig;
    for (int i = 0; i < 101; ++i) rig.app->send_command("c" + std::to_string(i), ScreenMode::Full);
    ASSERT_EQ(rig.app->history.size(), 100u);
    // After 101 commands, c0 is dropped and c1 becomes the oldest.
    EXPECT_EQ(rig.app->history.front(), "c1");
}

TEST(SendCommand, SendingInFullModeEndsBrowsing) {
    Rig rig;
    rig.app->history = {"a"};
    rig.app->input = "x";
    // Starts browsing, so the send has something to end.
    rig.app->on_history_keys(true, false);
    rig.app->send_command("a", ScreenMode::Full);
    EXPECT_FALSE(rig.app->history_pos);
    EXPECT_EQ(rig.app->history_stash, "");
}

TEST(History, UpAndDownWalkTheRecordedCommands) {
    Rig rig;
    ClientApp& app = *rig.app;
    app.history = {"a", "b", "c"};
    app.input = "x";
    std::vector<std::string> seen;
    // Up walks from newest to oldest and stops at "a". Down walks back, and one step past the
    // newest restores the stashed "x" and ends browsing.
    for (bool up : {true, true, true, true, false, false, false}) {
        app.input_caret_to_end = false;
        app.on_history_keys(up, !up);
        EXPECT_TRUE(app.input_caret_to_end);
        seen.push_back(app.input);
    }
    EXPECT_THAT(seen, ElementsAre("c", "b", "a", "a", "b", "c", "x"));
    EXPECT_FALSE(app.history_pos);
    EXPECT_EQ(app.history_stash, "");

    app.on_history_keys(false, true);  // not browsing: nothing
    EXPECT_EQ(app.input, "x");
    // With both keys, up is taken; starting again from "x", it gives the newest entry, "c".
    app.on_history_keys(true, true);  // up wins
    EXPECT_EQ(app.input, "c");
}

TEST(History, EmptyHistoryChangesNothing) {
    Rig rig;
    rig.app->input = "x";
    // With nothing to browse, up leaves the line, the position and the caret flag untouched.
    rig.app->on_history_keys(true, false);
    EXPECT_EQ(rig.app->input, "x");
    EXPECT_FALSE(rig.app->history_pos);
    EXPECT_FALSE(rig.app->input_caret_to_end);
}

// Goes online on construction; answer feeds a Completions answer through apply_cmd, as if it came
// from the server.
struct CompletionRig : Rig {
    CompletionRig() { online(); }
    void answer(const std::string& line, std::uint64_t start, std::vector<std::string> candidates) {
        proto::Completions c{line, start, std::move(candidates)};
        app->apply_cmd(c, 0.0);
    }
};

TEST(Completion, CyclesThroughSeveralCandidates) {
    CompletionRig rig;
    ClientApp& app = *rig.app;
    app.input = "att";
    app.on_completion_key(false);
    EXPECT_EQ(rig.sent().back(), R"(&REQ{"op":"complete","line":"att"})");
    EXPECT_EQ(app.completion_request, "att");

    // With several candidates the first replaces the line and each key moves on. Going backwards
    // from the first wraps to the last. Each step is announced as "word, i sur n", and escape puts
    // back the typed "att".
    rig.answer("att", 0, {"attaquer", "attendre", "atteler"});
    EXPECT_FALSE(app.completion_request);
    EXPECT_EQ(app.input, "attaquer");
    app.on_completion_key(false);
    EXPECT_EQ(app.input, "attendre");
    app.on_completion_key(true);
    EXPECT_EQ(app.input, "attaquer");
    app.on_completion_key(true);
    EXPECT_EQ(app.input, "atteler");  // wraps backwards
    app.on_completion_escape();
    EXPECT_EQ(app.input, "att");
    EXPECT_FALSE(app.completion);
    EXPECT_TRUE(app.input_caret_to_end);
    EXPECT_THAT(app.announcements, ElementsAre("attaquer, 1 sur 3", "attendre, 2 sur 3",
                                               "attaquer, 1 sur 3", "atteler, 3 sur 3",
                                               "Complétion annulée."));
}

TEST(Completion, SingleCandidateGetsASpaceAndTheNextKeyAsksAgain) {
    CompletionRig rig;
    ClientApp& app = *rig.app;
    app.input = "dire bon";
    app.on_completion_key(false);
    // A single candidate replaces the word from character 5, adds a space and ends completion, so
    // the next key sends a fresh request for the new line.
    rig.answer("dire bon", 5, {"bonjour"});
    EXPECT_EQ(app.input, "dire bonjour ");
    EXPECT_THAT(app.announcements, ElementsAre("bonjour"));
    app.on_completion_key(false);
    EXPECT_EQ(rig.sent().back(), R"(&REQ{"op":"complete","line":"dire bonjour "})");
}

TEST(Completion, EditedLineAsksAgainAndEscapeKeepsTheEdit) {
    CompletionRig rig;
    ClientApp& app = *rig.app;
    app.input = "att";
    app.on_completion_key(false);
    rig.answer("att", 0, {"attaquer", "attendre"});
    // The line is edited while cycling: escape drops completion but keeps the edit.
    app.input = "attaquer le loup";
    app.on_completion_escape();
    EXPECT_EQ(app.input, "attaquer le loup");
    EXPECT_FALSE(app.completion);

    app.on_completion_key(false);
    rig.answer("att", 0, {"attaquer", "attendre"});
    app.input = "attendre";
    // A key on a line that differs from the completion's asks the server again.
    app.on_completion_key(false);
    EXPECT_EQ(rig.sent().back(), R"(&REQ{"op":"complete","line":"attendre"})");
}

TEST(Completion, AnswersThatDoNotMatchAreDropped) {
    struct Case {
        std::optional<std::string> request;
        std::string input;
        std::string answer_line;
    };
    // An answer is dropped when no request is out, when the line has been typed on since, or when
    // it answers another line; the request then stays as it was.
    const Case cases[] = {
        {std::nullopt, "att", "att"},
        {"att", "atta", "att"},   // typed since
        {"att", "att", "at"},     // answer for another line
    };
    for (const auto& c : cases) {
        CompletionRig rig;
        rig.app->completion_request = c.request;
        rig.app->input = c.input;
        rig.answer(c.answer_line, 0, {"attaquer"});
        EXPECT_EQ(rig.app->input, c.input);
        EXPECT_EQ(rig.app->completion_request, c.request);
        EXPECT_FALSE(rig.app->completion);
        EXPECT_THAT(rig.app->announcements, IsEmpty());
    }
}

TEST(Completion, NoCandidateIsAnnounced) {
    CompletionRig rig;
    rig.app->input = "xyz";
    rig.app->on_completion_key(false);
    rig.answer("xyz", 0, {});
    EXPECT_FALSE(rig.app->completion_request);
    EXPECT_FALSE(rig.app->completion);
    EXPECT_THAT(rig.app->announcements, ElementsAre("Aucune suggestion."));
}

TEST(Completion, StartCountsCharactersNotBytes) {
    struct Case {
        std::uint64_t start;
        std::string prefix;
        std::string tail;
    };
    // start counts characters, and "é" takes two bytes. 6 stops after "écrire", at byte 7, and 2
    // stops after "éc", at byte 3. 40 lies past the end, so the whole line becomes the prefix and
    // the tail is empty.
    const Case cases[] = {
        {6, "écrire", " à"},
        {2, "éc", "rire à"},
        {40, "écrire à", ""},
    };
    for (const auto& c : cases) {
        CompletionRig rig;
        rig.app->input = "écrire à";
        rig.app->on_completion_key(false);
        rig.answer("écrire à", c.start, {"x", "y"});
        ASSERT_TRUE(rig.app->completion);
        EXPECT_EQ(rig.app->completion->prefix, c.prefix);
        EXPECT_EQ(rig.app->completion->typed_tail, c.tail);
        EXPECT_EQ(rig.app->input, c.prefix + "x");
    }
}

TEST(Reports, LayoutFollowsTheWidthAndTheColumns) {
    Rig rig;
    rig.online();
    ClientApp& app = *rig.app;
    rig.sent().clear();
    struct Step {
        float width;
        std::optional<std::uint16_t> columns;
        bool screen_reader;
        bool compact;
        std::optional<std::string> sent;
    };
    // compact switches on below a width of 700 unless a screen reader is on. A request goes out
    // only when compact or the columns change, and it leaves out columns when they are unknown.
    const Step steps[] = {
        {700.0f, std::nullopt, false, false, R"(&REQ{"op":"layout","compact":false})"},
        // The columns the journal shows, wide window or narrow.
        {700.0f, 90, false, false, R"(&REQ{"op":"layout","compact":false,"columns":90})"},
        {699.0f, std::nullopt, false, true, R"(&REQ{"op":"layout","compact":true})"},
        {699.0f, 80, false, true, R"(&REQ{"op":"layout","compact":true,"columns":80})"},
        {650.0f, 80, false, true, std::nullopt},
        {650.0f, 75, false, true, R"(&REQ{"op":"layout","compact":true,"columns":75})"},
        {650.0f, 75, true, false, R"(&REQ{"op":"layout","compact":false,"columns":75})"},
        {1200.0f, 75, false, false, std::nullopt},
        {1200.0f, 120, false, false, R"(&REQ{"op":"layout","compact":false,"columns":120})"},
    };
    for (const auto& s : steps) {
        app.text_columns = s.columns;
        app.screen_reader = s.screen_reader;
        const auto before = rig.sent().size();
        app.report_layout(s.width);
        EXPECT_EQ(app.compact, s.compact) << s.width;
        if (s.sent) {
            ASSERT_EQ(rig.sent().size(), before + 1) << s.width;
            EXPECT_EQ(rig.sent().back(), *s.sent);
        } else {
            EXPECT_EQ(rig.sent().size(), before) << s.width;
        }
    }
}

TEST(Reports, ClockMinutesTruncateTowardZeroAndAreSentOnChange) {
    struct Case {
        long seconds;
        std::int32_t minutes;
    };
    // Seconds become minutes truncated toward zero: -12600 gives -210, -59 gives 0 and 3599 gives
    // 59.
    const Case cases[] = {{19800, 330}, {-12600, -210}, {0, 0}, {-59, 0}, {3599, 59}};
    for (const auto& c : cases) {
        Rig rig;
        rig.app->platform.utc_offset_seconds = [&] { return c.seconds; };
        rig.online();
        // Two calls with the same offset send a single clock request.
        rig.app->report_clock();
        rig.app->report_clock();
        EXPECT_EQ(rig.sent().back(),
                  R"(&REQ{"op":"clock","utc_offset_minutes":)" + std::to_string(c.minutes) + "}");
        EXPECT_EQ(std::count_if(rig.sent().begin(), rig.sent().end(),
                                [](const std::string& s) { return s.find("clock") != s.npos; }),
                  1);
    }
}

TEST(Reports, NothingIsReportedUntilOnline) {
    Rig rig;
    // A frame while offline, then both reports: nothing is sent, compact reads true and
    // sent_layout stays false.
    rig.frame(0.0);
    rig.app->report_layout(500.0f);
    rig.app->report_clock();
    EXPECT_TRUE(rig.app->compact);
    EXPECT_TRUE(rig.sent().empty());
    EXPECT_FALSE(rig.app->sent_layout);
}

}  // namespace
}  // namespace orlune::testing
