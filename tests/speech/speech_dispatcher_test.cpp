/*
 * Tests how ClientApp routes queued game text to speech: to a recording JAWS fake, the window's
 * live region, screen reader notices or the system voice, depending on focus, the away policy, the
 * welcome screen and which services run. The Client fixture builds an app in the game view with
 * JAWS installed. Each frame() starts a focus-watch frame and then drains the queue through
 * speak_pending, the order every test relies on. Other tests check the review list (markers
 * stripped, lines trimmed, capped by count and bytes, cursor adjusted), the debug trace, and that
 * long texts are handed on without copying.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/client_app.h"
#include "app/journal/review.h"
#include "app/model/state_bounds.h"
#include "speech/native_speech.h"
#include "speech/voice_engine.h"
#include "speech_fakes.h"

#include <sstream>

#include <spdlog/spdlog.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ostream_sink.h>

namespace orlune {
namespace {

using ::testing::ElementsAre;
using testing::FakeSpeechPlatform;
using testing::Spoken;

// A client in the game view with JAWS running, so every text it speaks
// through the screen reader is recorded in order.
struct Client {
    // Declared before app so it exists when app's platform is built from it, since members
    // initialise in declaration order.
    std::shared_ptr<FakeSpeechPlatform> system = make_system();
    ClientApp app{platform_with(system)};

    static Platform platform_with(std::shared_ptr<SpeechPlatform> speech) {
        Platform platform;
        platform.speech = std::move(speech);
        return platform;
    }

    static std::shared_ptr<FakeSpeechPlatform> make_system() {
        auto system = std::make_shared<FakeSpeechPlatform>();
        system->jaws_installed = true;
        return system;
    }

    Client() {
        app.in_game = true;
        app.make_native_speech();
    }

    // The focus state is recorded first, so speak_pending applies this frame's away policy.
    void frame(bool focused = true) {
        app.focus_watch->begin_frame(focused);
        app.speak_pending();
    }
    // Pushes straight onto the queue, skipping process_text, so the text reaches the dispatcher
    // with its markers intact.
    void queue(std::string text, bool interrupt = false) {
        app.speech_queue.push_back({interrupt, std::move(text)});
    }
    std::vector<Spoken>& heard() { return system->jaws->said; }
};

TEST(SpeechDispatcher, AwayPolicies) {
    struct Case {
        SpeechAway policy;
        bool interrupt;
        bool spoken;
    };
    // While unfocused, Silent speaks nothing, Urgent speaks only interrupting texts, and All
    // speaks everything.
    const Case cases[] = {
        {SpeechAway::Silent, false, false}, {SpeechAway::Silent, true, false},
        {SpeechAway::Urgent, false, false}, {SpeechAway::Urgent, true, true},
        {SpeechAway::All, false, true},     {SpeechAway::All, true, true},
    };
    for (const Case& c : cases) {
        Client client;
        client.app.speech_away = c.policy;
        client.queue("Un loup hurle.", c.interrupt);
        client.frame(/*focused=*/false);
        const std::vector<Spoken> expected =
            c.spoken ? std::vector<Spoken>{{"Un loup hurle.", c.interrupt}} : std::vector<Spoken>{};
        EXPECT_EQ(client.heard(), expected)
            << "policy " << static_cast<int>(c.policy) << " interrupt " << c.interrupt;
        // Each text held back counts one toward the absence summary.
        EXPECT_EQ(client.app.missed_while_away, c.spoken ? 0u : 1u);
        // Every text reaches the review list, spoken or not.
        EXPECT_THAT(client.app.review_lines, ElementsAre("Un loup hurle."));
    }
}

TEST(SpeechDispatcher, AbsenceSummaryOnReturn) {
    const std::pair<int, const char*> cases[] = {
        {1, "Pendant votre absence, 1 message : au journal, au-dessus de la ligne de saisie."},
        {3, "Pendant votre absence, 3 messages : au journal, au-dessus de la ligne de saisie."},
    };
    for (const auto& [missed, summary] : cases) {
        Client client;
        for (int i = 0; i < missed; ++i) client.queue("texte " + std::to_string(i));
        client.frame(false);
        // A second unfocused frame adds nothing: the summary waits for the frame where focus
        // returns.
        client.frame(false);  // still away: no summary yet
        EXPECT_TRUE(client.heard().empty());
        client.queue("retour");
        client.frame(true);
        // The summary comes before the text queued on return, singular for one message and plural
        // for three, with neither interrupting, and the count is reset.
        EXPECT_THAT(client.heard(), ElementsAre(Spoken{summary, false}, Spoken{"retour", false}));
        EXPECT_EQ(client.app.missed_while_away, 0u);
    }
}

TEST(SpeechDispatcher, MarkersOnlyTextIsNeitherSpokenCountedNorReviewed) {
    Client client;
    // Once &CLR[...] and &ECL are removed, only spaces and newlines remain.
    client.queue("&CLR[#ff0000] &ECL \n&CLR[b]&ECL  ", true);
    client.frame(false);
    client.app.speech_away = SpeechAway::All;
    client.queue("&CLR[#ff0000] &ECL");
    client.frame(true);
    EXPECT_TRUE(client.heard().empty());
    // The first frame was unfocused, where real text is counted missed, yet nothing is counted
    // here.
    EXPECT_EQ(client.app.missed_while_away, 0u);
    EXPECT_TRUE(client.app.review_lines.empty());
}

TEST(SpeechDispatcher, SpeaksPlainTextAndReviewsTrimmedLines) {
    Client client;
    client.queue("&CLR[#00ff00]Salut&ECL  \n\n  toi  ", true);
    client.frame();
    // Speech keeps the spacing and blank lines; only the markers go.
    EXPECT_THAT(client.heard(), ElementsAre(Spoken{"Salut  \n\n  toi  ", true}));
    // Review splits on newlines, trims each line and drops empty ones, then puts the cursor at the
    // end, one past the last line.
    EXPECT_THAT(client.app.review_lines, ElementsAre("Salut", "toi"));
    EXPECT_EQ(client.app.review_pos, 2u);
}

TEST(SpeechDispatcher, ReviewListKeepsTheNewestThousandLines) {
    struct Case {
        std::size_t cursor, expected;
    };
    for (const Case& c : {Case{10, 7}, Case{2, 0}, Case{998, 1000}}) {
        Client client;
        for (int i = 0; i < 998; ++i) client.app.review_lines.push_back("ligne " + std::to_string(i));
        client.app.review_pos = c.cursor;
        client.queue("a\nb\nc\nd\ne");
        client.frame();
        ASSERT_EQ(client.app.review_lines.size(), 1000u);
        EXPECT_EQ(client.app.review_lines.front(), "ligne 3");
        EXPECT_EQ(client.app.review_lines.back(), "e");
        EXPECT_EQ(client.app.review_pos, c.expected) << "cursor " << c.cursor;
    }
}

TEST(SpeechDispatcher, GameTextWaitsWhileTheWelcomeScreenShows) {
    Client client;
    client.app.in_game = false;
    client.app.conn_state = ConnState::Online;
    client.app.missed_while_away = 2;
    client.queue("Ancien texte.");
    client.queue("Bienvenue, voyageur.");
    // A welcome frame: the welcome upkeep, then speech.
    client.app.mirror_welcome();
    client.frame();
    ASSERT_EQ(client.heard().size(), 1u);
    // The only text heard is the welcome screen's own.
    EXPECT_THAT(client.heard()[0].text, ::testing::StartsWith("Bienvenue dans Orlune. "));
    // Only the newest game text stays queued; the older one leaves the queue unspoken, and the
    // away count is untouched.
    EXPECT_EQ(client.app.speech_queue.size(), 1u);
    EXPECT_EQ(client.app.missed_while_away, 2u);
    // The older text is not spoken, but stays reviewable.
    EXPECT_THAT(client.app.review_lines, ElementsAre("Ancien texte."));

    client.app.in_game = true;
    // Entering the game speaks the summary of the two earlier missed texts, then the held text.
    client.frame();
    EXPECT_THAT(client.heard(),
                ElementsAre(client.heard()[0],
                            Spoken{"Pendant votre absence, 2 messages : au journal, au-dessus de la "
                                   "ligne de saisie.",
                                   false},
                            Spoken{"Bienvenue, voyageur.", false}));
    EXPECT_TRUE(client.app.speech_queue.empty());
}

TEST(SpeechDispatcher, TextsDroppedOnTheWelcomeScreenAreReachedWithTheReviewKeys) {
    // A greeting and a question before the player enters, then either the
    // game is entered or the session ends on the welcome screen.
    for (bool enters : {true, false}) {
        Client client;
        client.app.in_game = false;
        client.queue("&CLR[#3fd0a0]Bienvenue à Orlune&ECL, la cité portuaire.\nBon séjour.");
        client.queue("Quel est votre nom, voyageur ?");
        client.app.mirror_welcome();
        client.frame();
        client.queue("Nom refusé.");
        client.app.mirror_welcome();
        client.frame();
        EXPECT_TRUE(client.heard().empty()) << "enters " << enters;  // still waiting for the game
        if (enters) {
            client.app.in_game = true;
            // Only the last held text is spoken on entering, because the two earlier ones were
            // dropped from the queue.
            client.frame();
            EXPECT_THAT(client.heard(), ElementsAre(Spoken{"Nom refusé.", false}));
        } else {
            // Ending the session on the welcome screen speaks nothing of the held text.
            client.app.end_session();
            EXPECT_TRUE(client.heard().empty());
        }
        // The marked greeting became two trimmed review lines without markers, and the dropped
        // texts are there too.
        EXPECT_THAT(client.app.review_lines,
                    ElementsAre("Bienvenue à Orlune, la cité portuaire.", "Bon séjour.",
                                "Quel est votre nom, voyageur ?", "Nom refusé."))
            << "enters " << enters;
        // Cleared so that only what the review keys read is checked.
        client.system->jaws->said.clear();
        // Three steps up from the end read the newest line first, each one interrupting.
        for (int i = 0; i < 3; ++i) client.app.review_keys_step(ReviewKeys{.up = true});
        EXPECT_THAT(client.heard(), ElementsAre(Spoken{"Nom refusé.", true},
                                                Spoken{"Quel est votre nom, voyageur ?", true},
                                                Spoken{"Bon séjour.", true}))
            << "enters " << enters;
    }
}

TEST(SpeechDispatcher, AnnouncementsOnlyForScreenReaderPlayers) {
    for (bool screen_reader : {false, true}) {
        Client client;
        client.app.screen_reader = screen_reader;
        client.app.announcements = {"Aucune suggestion."};
        client.app.status_announcement = "Connexion au serveur en cours.";
        client.queue("Il pleut.");
        client.frame();
        std::vector<Spoken> expected = {{"Connexion au serveur en cours.", false}};
        // The status announcement is spoken for everyone and the announcements list only for
        // screen reader players, both before queued game text.
        if (screen_reader) expected.push_back({"Aucune suggestion.", false});
        expected.push_back({"Il pleut.", false});
        EXPECT_EQ(client.heard(), expected) << "screen reader " << screen_reader;
        // Both are emptied, even when the list was not spoken.
        EXPECT_TRUE(client.app.announcements.empty());
        EXPECT_FALSE(client.app.status_announcement);
    }
}

TEST(SpeechDispatcher, LiveRegionAnnouncesTheSameTextTwice) {
    Client client;
    // With JAWS not running, text goes to the window's four live region slots.
    client.system->jaws->running = false;
    client.queue("Un bruit.");
    client.frame();
    EXPECT_THAT(client.app.native_speech->live_texts(), ElementsAre("Un bruit.", "", "", ""));
    client.queue("Un bruit.");
    client.frame();
    // The repeat moves to the next slot and clears the first, so the same text is set anew rather
    // than left unchanged.
    EXPECT_THAT(client.app.native_speech->live_texts(), ElementsAre("", "Un bruit.", "", ""));
}

TEST(SpeechDispatcher, AnAlarmIsHeardOnceAtOnceWhateverTheTheme) {
    const std::string alarm =
        R"(&CMD{"op":"alarm","title":"Alerte au beffroi","message":"Les cloches &CLR[#f00]sonnent&ECL !"})";
    // The title, the message and how to reach the stop button.
    const std::string heard = "Alerte au beffroi\nLes cloches sonnent !\nÉchap puis Entrée pour l'arrêter.";
    for (bool screen_reader : {false, true}) {
        for (bool in_game : {false, true}) {
            Client client;
            client.app.screen_reader = screen_reader;
            client.app.in_game = in_game;
            // process_text reads the &CMD alarm, and its colour markers are gone from the message
            // heard.
            client.app.process_text(alarm, 0.0);
            // Three frames show that the alarm is not repeated: it is spoken once, interrupting,
            // whether or not a screen reader is chosen or the game is shown.
            for (int i = 0; i < 3; ++i) client.frame();
            EXPECT_EQ(client.heard(), (std::vector<Spoken>{{heard, true}}))
                << "screen reader " << screen_reader << ", in game " << in_game;
            // The banner shows it; the journal does not repeat it.
            EXPECT_EQ(client.app.alarms.size(), 1u);
            EXPECT_TRUE(client.app.journal.empty());
        }
    }
    // Without a screen reader's own channel it goes to the assertive slots.
    Client client;
    client.system->jaws->running = false;
    client.app.process_text(alarm, 0.0);
    client.frame();
    // It lands in the third of the four slots and stays there on the next frame, not moved as a
    // repeat would be.
    EXPECT_THAT(client.app.native_speech->live_texts(), ElementsAre("", "", heard, ""));
    client.frame();
    EXPECT_THAT(client.app.native_speech->live_texts(), ElementsAre("", "", heard, ""));
}

TEST(SpeechDispatcher, SystemVoiceIsRetriedEachFrameAndUsesTheSettings) {
    Client client;
    // The first attempt to open the system voice fails.
    client.system->voice_failures_left = 1;
    client.app.voice_settings = {std::string("Julie"), 150, true};
    client.queue("premier");
    client.frame();
    EXPECT_EQ(client.system->voice_attempts, 1);
    // That frame's text still goes to JAWS instead of being lost.
    EXPECT_THAT(client.heard(), ElementsAre(Spoken{"premier", false}));

    client.queue("second", true);
    client.frame();
    // The next frame tries again and, with the engine open, speaks through it with the chosen name
    // and rate, keeping the interrupt flag.
    EXPECT_EQ(client.system->voice_attempts, 2);
    ASSERT_EQ(client.system->voice->said.size(), 1u);
    const auto& said = client.system->voice->said[0];
    EXPECT_EQ(said.text, "second");
    EXPECT_TRUE(said.interrupt);
    EXPECT_EQ(said.voice_name, "Julie");
    EXPECT_EQ(said.rate, 150);

    client.frame();
    // Once the engine is open, no further attempt is made.
    EXPECT_EQ(client.system->voice_attempts, 2);
}

TEST(SpeechDispatcher, FocusLossSilencesTheSystemVoiceOnceUnlessEverythingIsSpoken) {
    for (SpeechAway policy : {SpeechAway::Silent, SpeechAway::Urgent, SpeechAway::All}) {
        Client client;
        client.app.voice_settings.builtin = true;
        client.app.speech_away = policy;
        client.frame(true);
        client.frame(false);
        client.frame(false);
        client.frame(true);
        // Two unfocused frames cancel the voice once, not once per frame; under All it keeps
        // speaking.
        EXPECT_EQ(client.system->voice->cancels, policy == SpeechAway::All ? 0 : 1)
            << static_cast<int>(policy);
    }
}

TEST(SpeechDispatcher, SystemVoiceOnlyWhileBuiltin) {
    Client client;
    client.app.voice_settings.builtin = true;
    client.frame();
    ASSERT_TRUE(client.app.system_voice_active());
    // A Ctrl press then release, with no other key, cancels the system voice once.
    client.app.watch_ctrl({true, false});
    client.app.watch_ctrl({false, false});
    EXPECT_EQ(client.system->voice->cancels, 1);
    client.app.cancel_system_voice();
    EXPECT_EQ(client.system->voice->cancels, 2);

    // The engine is kept but no longer used.
    client.app.voice_settings.builtin = false;
    client.app.watch_ctrl({true, false});
    client.app.watch_ctrl({false, false});
    client.app.voice_to_speak("Alt+Haut", true);
    // With builtin off, Ctrl no longer cancels, and the text goes to JAWS rather than the kept
    // engine.
    EXPECT_EQ(client.system->voice->cancels, 2);
    EXPECT_TRUE(client.system->voice->said.empty());
    EXPECT_THAT(client.heard(), ElementsAre(Spoken{"Alt+Haut", true}));
}

TEST(SpeechDispatcher, WithoutSpeechServicesTextsGoToTheLiveRegion) {
    // An empty Platform has no speech services at all.
    ClientApp app{Platform{}};
    app.voice_settings.builtin = true;
    app.make_native_speech();
    app.voice_to_speak("seul", false);
    app.speak_pending();
    // No engine can be made, so even with builtin set the text falls back to the first live region
    // slot.
    EXPECT_FALSE(app.voice_engine);
    EXPECT_EQ(app.native_speech->live_texts()[0], "seul");
}

TEST(SpeechDispatcher, WithAScreenReaderRunningGameTextIsItsNoticeOnce) {
    auto system = std::make_shared<FakeSpeechPlatform>();
    // The fake's screen reader route makes texts leave as screen reader notices.
    system->screen_reader_route = true;
    ClientApp app{Client::platform_with(system)};
    app.in_game = true;
    app.screen_reader = true;
    app.make_native_speech();
    app.speech_queue.push_back({false, "&CLR[#ff0000]Une salle.&ECL"});
    app.speech_queue.push_back({true, "Alerte !"});
    app.announcements.push_back("Aucune suggestion.");
    app.focus_watch->begin_frame(true);
    app.speak_pending();
    // Announcements come first, then game text in queue order with markers stripped and each
    // interrupt flag kept. The live region stays empty, and the screen reader records one cut.
    EXPECT_THAT(app.native_speech->notices(),
                ElementsAre(ScreenReaderNotice{"Aucune suggestion.", false}, ScreenReaderNotice{"Une salle.", false},
                            ScreenReaderNotice{"Alerte !", true}));
    EXPECT_THAT(app.native_speech->live_texts(), ::testing::Each(""));
    EXPECT_EQ(system->screen_reader->cuts, 1);
}

TEST(SpeechDispatcher, TheSystemVoiceNeverSpeaksBesideARunningScreenReader) {
    // Where a text goes with the system voice chosen, for each state of the
    // screen reader: a running one is the only voice.
    struct Case {
        bool running;
        bool presents_notices;
        bool by_system_voice;
    };
    // Only when the screen reader is not running does the system voice speak. A running one takes
    // the text by notices or the live region, whether or not it presents notices.
    for (const Case& c : {Case{false, false, true}, Case{true, true, false}, Case{true, false, false}}) {
        auto system = std::make_shared<FakeSpeechPlatform>();
        system->screen_reader_route = true;
        system->screen_reader->running = c.running;
        system->screen_reader->presents_notices = c.presents_notices;
        ClientApp app{Client::platform_with(system)};
        app.in_game = true;
        app.screen_reader = true;
        app.voice_settings.builtin = true;
        app.make_native_speech();
        app.speech_queue.push_back({false, "Une salle."});
        app.focus_watch->begin_frame(true);
        app.speak_pending();
        ASSERT_TRUE(app.system_voice_active());
        EXPECT_EQ(system->voice->said.size(), c.by_system_voice ? 1u : 0u) << c.running << c.presents_notices;
        // Either window channel counts as the text going through the screen reader.
        const bool by_window = !app.native_speech->notices().empty() || !app.native_speech->live_texts()[0].empty();
        EXPECT_EQ(by_window, !c.by_system_voice) << c.running << c.presents_notices;
    }
}

TEST(SpeechDispatcher, DebugTraceNamesTheBackEndAndTheInterrupt) {
    std::ostringstream out;
    auto previous = spdlog::default_logger();
    // The default logger is swapped for one writing to a string, and restored before the check so
    // later tests log as usual.
    auto logger = std::make_shared<spdlog::logger>(
        "trace", std::make_shared<spdlog::sinks::ostream_sink_mt>(out));
    // "\n" on every platform (Windows would end lines with "\r\n").
    logger->set_formatter(std::make_unique<spdlog::pattern_formatter>("%v", spdlog::pattern_time_type::local, "\n"));
    // The trace is written at debug level, so the logger must let debug messages through.
    logger->set_level(spdlog::level::debug);
    spdlog::set_default_logger(logger);

    Client client;
    client.queue("Un cri.\nPuis rien.", true);
    client.frame();
    client.system->jaws->running = false;
    client.queue("Calme.");
    client.frame();
    client.app.voice_settings.builtin = true;
    client.app.status_announcement = "Serveur en ligne.";
    client.frame();

    spdlog::set_default_logger(previous);
    // Each line names the back end (jaws, the live region or the system voice), the interrupt
    // flag, and the text with newlines written as \n. The third frame goes to the voice because
    // builtin is now set.
    EXPECT_EQ(out.str(),
              "parole jaws interruption=oui : Un cri.\\nPuis rien.\n"
              "parole région interruption=non : Calme.\n"
              "parole voix interruption=non : Serveur en ligne.\n");
}

// A long game text goes on to the screen reader in the buffer it was queued
// in: the journal's own when it has no markers, else its markers are taken
// out where it lies; it is handed on, never copied again on its way.
TEST(SpeechDispatcher, ALongTextReachesTheScreenReaderInTheBufferItWasQueuedIn) {
    // Filled to at least 1 << 20 = 1048576 bytes of "mot ".
    std::string words;
    while (words.size() < (1u << 20)) words += "mot ";
    struct Case {
        const char* name;
        bool notices;  // a screen reader that presents notices, else the live region
        std::string text;
        std::string heard_start;
    };
    const Case cases[] = {
        {"notice, plain", true, words, "mot mot"},
        {"notice, marked up", true, "&CLR[#ff0000]Alerte&ECL " + words, "Alerte mot mot"},
        {"live region, plain", false, words, "mot mot"},
        {"live region, marked up", false, "&CLR[#ff0000]Alerte&ECL " + words, "Alerte mot mot"},
    };
    for (const auto& c : cases) {
        auto system = std::make_shared<FakeSpeechPlatform>();
        system->screen_reader_route = c.notices;
        Platform platform;
        platform.speech = system;
        ClientApp app{platform};
        app.in_game = true;
        app.make_native_speech();
        app.process_text(c.text, 1.0);
        ASSERT_EQ(app.speech_queue.size(), 1u) << c.name;
        // The address of the queued bytes, compared below with the journal's and with what the
        // screen reader receives.
        const char* queued = app.speech_queue.back().text.data();
        // A text without markers is queued in the journal's own bytes.
        if (!c.text.starts_with("&CLR[")) {
            EXPECT_EQ(static_cast<const void*>(queued),
                      static_cast<const void*>(std::get<TextEntry>(app.journal.back()).text.data()))
                << c.name;
        }
        app.focus_watch->begin_frame(true);
        app.speak_pending();
        const std::string& heard =
            c.notices ? app.native_speech->notices().at(0).text : app.native_speech->live_texts()[0];
        EXPECT_EQ(static_cast<const void*>(heard.data()), static_cast<const void*>(queued)) << c.name;
        EXPECT_TRUE(heard.starts_with(c.heard_start)) << c.name;
        // Only markers are removed: "Alerte mot mot" is 14 bytes, and taking away the 7 of "mot
        // mot" that belong to words leaves "Alerte " plus words. Plain text is words alone.
        EXPECT_EQ(heard.size(), c.heard_start.size() - 7 + words.size()) << c.name;
    }
}

// A text of one long line is one review line: a hundred of them are kept to
// the review list's bytes, newest last, and the walk goes on from the end.
TEST(SpeechDispatcher, ReviewLinesAreKeptToTheirBytes) {
    Client client;
    for (int i = 0; i < 12; ++i) {
        // Twelve single-line texts of 3 << 20 = 3145728 bytes each, letters a to l, about 36 MiB
        // in all.
        client.queue(std::string(3u << 20, static_cast<char>('a' + i)));
        client.frame();
    }
    std::size_t bytes = 0;
    for (const auto& line : client.app.review_lines) bytes += line.size();
    EXPECT_LE(bytes, kReviewBytes);
    // Older lines are dropped to stay within kReviewBytes, yet at least half of it stays in use.
    EXPECT_GE(bytes, kReviewBytes / 2);
    ASSERT_FALSE(client.app.review_lines.empty());
    EXPECT_EQ(client.app.review_lines.back(), std::string(3u << 20, 'l'));
    // The cursor sits at the end, after the newest line.
    EXPECT_EQ(client.app.review_pos, client.app.review_lines.size());
}

}  // namespace
}  // namespace orlune
