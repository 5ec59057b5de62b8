/*
 * Tests NativeSpeech's choice among NVDA, JAWS, a running screen reader's notices and the window's
 * live-region slots. Each test sets flags on a FakeSpeechPlatform, calls Rig::start to build
 * NativeSpeech from it, and then calls say. draw() ends a frame: it returns the four live-slot
 * texts and releases notices, which the draw after that clears.
 */
#include "speech/native_speech.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "speech_fakes.h"

namespace orlune {
namespace {

using ::testing::ElementsAre;
using testing::FakeSpeechPlatform;
using testing::Spoken;

// The fake system and the NativeSpeech built over it.
struct Rig {
    FakeSpeechPlatform system;
    std::unique_ptr<NativeSpeech> speech;

    // Builds NativeSpeech only after a test has set the installed flags. The foreground lambda
    // holds this and reads system.foreground on every call, so a test can change it later.
    void start() {
        speech = std::make_unique<NativeSpeech>(system.load_nvda(), system.make_jaws(),
                                                [this] { return system.foreground; },
                                                system.make_screen_reader_route());
    }
};

TEST(NativeSpeech, NvdaGetsEscapedSsmlAndOneBrailleLine) {
    Rig rig;
    rig.system.nvda_installed = true;
    rig.start();
    // The newline splits the SSML with a break. The braille line shows the same text unescaped,
    // with the newline as a space.
    rig.speech->say("a & b\n<c>", false);
    rig.speech->say("vite", true);
    // Non-interrupting text is sent at priority p0 and interrupting text at p2. Each text gives
    // one SSML call and then one braille call.
    EXPECT_THAT(
        rig.system.nvda->calls,
        ElementsAre(
            "ssml s-1 p0 async: <speak xml:lang=\"fr-FR\">a &amp; b<break strength=\"medium\"/>"
            "&lt;c&gt;</speak>",
            "braille: a & b <c>",
            "ssml s-1 p2 async: <speak xml:lang=\"fr-FR\">vite</speak>", "braille: vite"));
    // Text that NVDA took is never also written to a live slot.
    EXPECT_THAT(rig.speech->draw(), ::testing::Each(""));
}

TEST(NativeSpeech, FailedSsmlFallsBackToPlainTextCancellingOnlyForInterrupts) {
    struct Case {
        bool interrupt;
        std::vector<std::string> after_ssml;
    };
    for (const Case& c : {Case{false, {"text: x < y", "braille: x < y"}},
                          Case{true, {"cancel", "text: x < y", "braille: x < y"}}}) {
        Rig rig;
        rig.system.nvda_installed = true;
        // Any non-zero result counts as a failed SSML call, so the plain-text fallback runs.
        rig.system.nvda->ssml_result = 1;
        rig.start();
        rig.speech->say("x < y", c.interrupt);
        auto calls = rig.system.nvda->calls;
        ASSERT_FALSE(calls.empty());
        // Drops the failed SSML call, leaving only what the fallback did: a cancel for
        // interrupting text only, then the text and braille.
        calls.erase(calls.begin());
        EXPECT_EQ(calls, c.after_ssml) << "interrupt " << c.interrupt;
    }
}

TEST(NativeSpeech, FallsFromNvdaToJawsToTheLiveRegion) {
    Rig rig;
    rig.system.nvda_installed = true;
    rig.system.jaws_installed = true;
    rig.start();
    // Changing running after start() is seen at the next say, so the back-end is chosen again for
    // each text.
    rig.system.nvda->running = false;
    rig.speech->say("pour jaws", true);
    rig.system.jaws->running = false;
    rig.speech->say("pour la région", false);
    rig.system.nvda->running = true;  // a restarted NVDA is found again
    rig.speech->say("pour nvda", false);

    EXPECT_THAT(rig.system.jaws->said, ElementsAre(Spoken{"pour jaws", true}));
    EXPECT_EQ(rig.speech->draw()[0], "pour la région");
    // NVDA's calls hold only the last text, and a stopped NVDA gets no calls.
    ASSERT_EQ(rig.system.nvda->calls.size(), 2u);
    EXPECT_THAT(rig.system.nvda->calls[1], "braille: pour nvda");
}

TEST(NativeSpeech, RunningScreenReaderPresentsEachTextOnceAsANoticeOfTheWindow) {
    Rig rig;
    rig.system.screen_reader_route = true;
    rig.system.jaws_installed = true;
    rig.start();
    rig.speech->say("Une salle.\nUne porte.", false);
    rig.speech->say("Le portail s'effondre !", true);
    // Never also through the window's live region or another back-end.
    EXPECT_THAT(rig.speech->draw(), ::testing::Each(""));
    EXPECT_TRUE(rig.system.jaws->said.empty());
    // Notices keep the text's newlines and its interrupt flag.
    EXPECT_THAT(rig.speech->notices(), ElementsAre(ScreenReaderNotice{"Une salle.\nUne porte.", false},
                                                   ScreenReaderNotice{"Le portail s'effondre !", true}));
    // Told in the frame that drew them, and in no later one.
    rig.speech->draw();
    EXPECT_TRUE(rig.speech->notices().empty());
}

// NVDA is tried first. Next is the screen reader, but only if it is running and presents notices.
// Failing both, text goes to the live region.
TEST(NativeSpeech, ScreenReaderRouteTakesItsTurnAfterNvda) {
    // Which back-end hears a text, for each state of the system.
    struct Case {
        bool nvda_running;
        bool screen_reader_running;
        bool presents_notices;
        const char* heard_by;
    };
    for (const Case& c : {Case{true, true, true, "nvda"}, Case{false, true, true, "screen reader"},
                          Case{false, true, false, "live region"}, Case{false, false, true, "live region"}}) {
        Rig rig;
        rig.system.nvda_installed = true;
        rig.system.screen_reader_route = true;
        rig.system.nvda->running = c.nvda_running;
        rig.system.screen_reader->running = c.screen_reader_running;
        rig.system.screen_reader->presents_notices = c.presents_notices;
        rig.start();
        rig.speech->say("texte", false);
        std::vector<std::string> heard;
        // Calls draw() before reading notices(), because notices are released by the draw of their
        // frame.
        const std::string live = rig.speech->draw()[0];
        if (!rig.system.nvda->calls.empty()) heard.push_back("nvda");
        if (!rig.speech->notices().empty()) heard.push_back("screen reader");
        if (live == "texte") heard.push_back("live region");
        EXPECT_THAT(heard, ElementsAre(c.heard_by)) << c.heard_by;
    }
}

TEST(NativeSpeech, ScreenReaderStartedOrStoppedMeanwhileIsFollowed) {
    Rig rig;
    rig.system.screen_reader_route = true;
    rig.system.screen_reader->running = false;
    rig.start();
    rig.speech->say("avant", false);
    rig.system.screen_reader->running = true;
    rig.speech->say("pendant", false);
    rig.system.screen_reader->running = false;
    rig.speech->say("après", false);
    // Both live-slot texts were said in one frame, with no draw between them, so they share a
    // slot, joined by "\n".
    EXPECT_EQ(rig.speech->draw()[0], "avant\naprès");
    EXPECT_THAT(rig.speech->notices(), ElementsAre(ScreenReaderNotice{"pendant", false}));
}

TEST(NativeSpeech, InterruptingTextsCutTheScreenReaderOncePerFrameAndAllAreTold) {
    // Texts said in each frame, and the cuts of the screen reader's queue
    // counted after that frame.
    struct Frame {
        std::vector<ScreenReaderNotice> said;
        int cuts_after;
    };
    Rig rig;
    rig.system.screen_reader_route = true;
    rig.start();
    for (const Frame& frame : {Frame{{{"Une salle.", false}, {"Bonjour.", false}}, 0},
                               Frame{{{"Alarme 1", true}, {"Alarme 2", true}, {"Alarme 3", true}}, 1},
                               Frame{{{"Encore.", false}}, 1}, Frame{{{"Urgence !", true}}, 2}}) {
        for (const auto& notice : frame.said) rig.speech->say(notice.text, notice.interrupt);
        rig.speech->draw();
        // Every text is still told in the frame it was said in, including the ones after a cut.
        EXPECT_EQ(rig.speech->notices(), frame.said) << frame.said.front().text;
        EXPECT_EQ(rig.system.screen_reader->cuts, frame.cuts_after) << frame.said.front().text;
    }
}

TEST(NativeSpeech, TextsAreLostWhileNoWindowIsInFront) {
    Rig rig;
    rig.system.nvda_installed = true;
    rig.start();
    // Texts said while the window is not in front are dropped, not held for later. Going back to
    // the front and drawing brings none of them back.
    rig.system.foreground = false;
    rig.speech->say("perdu", false);
    rig.system.nvda->running = false;
    rig.speech->say("perdu aussi", true);
    rig.system.foreground = true;
    rig.speech->draw();
    EXPECT_TRUE(rig.system.nvda->calls.empty());
    EXPECT_THAT(rig.speech->live_texts(), ::testing::Each(""));
}

TEST(NativeSpeech, LiveSlotsAlternateSoARepeatedTextIsAnnouncedAgain) {
    Rig rig;
    rig.start();
    rig.speech->say("Bonjour", false);
    // There are four slots. Slots 0 and 1 take plain text in turn, and slots 2 and 3 take
    // interrupting text in turn.
    EXPECT_THAT(rig.speech->draw(), ElementsAre("Bonjour", "", "", ""));
    // A frame with nothing new keeps the slots as they are.
    EXPECT_THAT(rig.speech->draw(), ElementsAre("Bonjour", "", "", ""));
    rig.speech->say("Bonjour", false);
    // The same text goes to the other slot of its pair, and the first slot is cleared, so the
    // change is announced again.
    EXPECT_THAT(rig.speech->draw(), ElementsAre("", "Bonjour", "", ""));
    rig.speech->say("un", false);
    rig.speech->say("deux", false);
    rig.speech->say("Attention", true);
    // Both plain texts of the frame go into one slot, which is slot 0 again by turn. Slot 1 is
    // emptied.
    EXPECT_THAT(rig.speech->draw(), ElementsAre("un\ndeux", "", "Attention", ""));
    rig.speech->say("Attention", true);
    // Only the interrupt pair moves this time. Slot 0 keeps "un\ndeux" because the frame had no
    // new plain text.
    EXPECT_THAT(rig.speech->draw(), ElementsAre("un\ndeux", "", "", "Attention"));
}

}  // namespace
}  // namespace orlune
