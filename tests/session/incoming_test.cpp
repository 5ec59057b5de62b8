/*
 * Drives ClientApp::process_text and apply_cmd through a Rig and reads back the journal, the
 * speech queue, the log and the app's fields. The first tests cover how a message's first four
 * bytes choose plain text, an interrupting line or a command, and how unreadable commands are
 * logged. The rest feed one &CMD per op and check what each one stores, clamps, resets or hands to
 * the shell.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "app/incoming/alarm_limit.h"
#include "app/incoming/theme_limits.h"
#include "stand_ins.h"

namespace orlune::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Fails the test through the exception std::get throws if the entry is not a TextEntry.
std::string entry_text(const Entry& e) { return std::get<TextEntry>(e).text; }

TEST(ProcessText, KindOfMessageByItsFirstFourBytes) {
    struct Case {
        std::string message;
        std::optional<std::string> entry;  // nothing: no journal entry
        bool interrupt;
    };
    // Prefixes match byte for byte. Lowercase "&int" and "&cmd" and the three-byte "&CM" stay
    // plain text. &INT is stripped and marks the speech as an interrupt even when nothing follows
    // it. Any &CMD message, empty or not, adds neither a journal entry nor speech.
    const Case cases[] = {
        {"Vous entrez dans la forêt.", "Vous entrez dans la forêt.", false},
        {"&INTUn loup surgit !", "Un loup surgit !", true},
        {"&INT", "", true},
        {"&CM", "&CM", false},
        {"&cmd{\"op\":\"alarm_off\"}", "&cmd{\"op\":\"alarm_off\"}", false},
        {"&int alerte", "&int alerte", false},
        {"&CLR[#f00]rouge&ECL", "&CLR[#f00]rouge&ECL", false},  // markup kept
        {"&CMD", std::nullopt, false},
        {"&CMD{\"op\":\"who\",\"entries\":[]}", std::nullopt, false},
    };
    for (const auto& c : cases) {
        // A fresh Rig for each case, so each journal starts empty.
        Rig rig;
        rig.app->process_text(c.message, 1.0);
        if (!c.entry) {
            EXPECT_TRUE(rig.app->journal.empty()) << c.message;
            EXPECT_TRUE(rig.app->speech_queue.empty()) << c.message;
            continue;
        }
        ASSERT_EQ(rig.app->journal.size(), 1u) << c.message;
        EXPECT_EQ(entry_text(rig.app->journal[0]), *c.entry);
        ASSERT_EQ(rig.app->speech_queue.size(), 1u);
        EXPECT_EQ(rig.app->speech_queue[0].text, *c.entry);
        EXPECT_EQ(rig.app->speech_queue[0].interrupt, c.interrupt) << c.message;
    }
}

TEST(ProcessText, UnreadableCommandIsLoggedWithItsJsonAndNothingElse) {
    Rig rig;
    LogCapture log;
    rig.app->process_text("&CMD{\"op\":\"teleport\"}", 0.0);
    rig.app->process_text("&CMD", 0.0);
    EXPECT_TRUE(rig.app->journal.empty());
    const std::string text = log.text();
    EXPECT_THAT(text, HasSubstr("error &CMD illisible : "));
    // The log quotes the JSON that follows the marker, after a dash.
    EXPECT_THAT(text, HasSubstr(" — {\"op\":\"teleport\"}\n"));
    // The lone marker gives an empty JSON text after the dash.
    EXPECT_THAT(text, HasSubstr(" — \n"));
}

TEST(ProcessText, AnUnreadableCommandQuotesOnlyAFewKiBOfItsJson) {
    Rig rig;
    LogCapture log;
    // An unterminated 8 MiB command: its quote in the log is cut, so the test expects the cut
    // marker and a log under 16 KiB.
    rig.app->process_text("&CMD{\"op\":\"prompt\",\"lines\":[\"" + std::string(8u << 20, 'x'), 0.0);
    EXPECT_LT(log.text().size(), 16u * 1024u);
    EXPECT_THAT(log.text(), HasSubstr("&CMD illisible : "));
    EXPECT_THAT(log.text(), HasSubstr("octets coupés]"));
}

TEST(ProcessText, The101stEntryDropsTheOldestButNotItsSpeech) {
    Rig rig;
    // After 101 lines the journal holds 100, having dropped "ligne 1", while all 101 remain queued
    // for speech.
    for (int i = 1; i <= 101; ++i) rig.app->process_text("ligne " + std::to_string(i), 0.0);
    ASSERT_EQ(rig.app->journal.size(), 100u);
    EXPECT_EQ(entry_text(rig.app->journal.front()), "ligne 2");
    EXPECT_EQ(entry_text(rig.app->journal.back()), "ligne 101");
    EXPECT_EQ(rig.app->speech_queue.size(), 101u);
}

TEST(ApplyCmd, ListAndPromptTexts) {
    struct Case {
        const char* json;
        std::string ClientApp::*field;
        const char* expected;
    };
    // Each case names the field it fills through a member pointer. Lists join with newlines, an
    // exped with an empty name gives an empty text, and an empty entries list gives an empty text
    // too.
    const Case cases[] = {
        {R"({"op":"prompt","lines":["PV 10","> "]})", &ClientApp::prompt, "PV 10\n> "},
        {R"({"op":"who","entries":["Ana","Bo"]})", &ClientApp::who_text, "Ana\nBo"},
        {R"({"op":"group","entries":["Ana"]})", &ClientApp::group_text, "Ana"},
        {R"({"op":"bless","entries":["force","vitesse"]})", &ClientApp::bless_text,
         "force\nvitesse"},
        {R"({"op":"curs","entries":[]})", &ClientApp::curs_text, ""},
        {R"({"op":"inter","entries":["a","b","c"]})", &ClientApp::inter_text, "a\nb\nc"},
        {R"({"op":"exped","name":"Mines","countdown":"3 min"})", &ClientApp::exped_text,
         "Mines\n3 min"},
        {R"({"op":"exped","name":"","countdown":"3 min"})", &ClientApp::exped_text, ""},
    };
    for (const auto& c : cases) {
        Rig rig;
        // Both fields start as "avant", so the empty results prove they are overwritten rather
        // than left alone.
        rig.app->exped_text = rig.app->curs_text = "avant";
        rig.app->process_text(std::string("&CMD") + c.json, 0.0);
        EXPECT_EQ((*rig.app).*c.field, c.expected) << c.json;
        EXPECT_TRUE(rig.app->journal.empty());
    }
}

TEST(ApplyCmd, MaskEmptiesTheLineAndEndsBrowsing) {
    Rig rig;
    rig.app->input = "secret";
    rig.app->history_pos = 0;
    rig.app->history_stash = "x";
    // Turning the mask on clears the typed line and leaves history browsing, including its stash.
    rig.app->process_text(R"(&CMD{"op":"mask","on":true})", 0.0);
    EXPECT_TRUE(rig.app->mask);
    EXPECT_EQ(rig.app->input, "");
    EXPECT_FALSE(rig.app->history_pos);
    EXPECT_EQ(rig.app->history_stash, "");
}

TEST(ApplyCmd, ThemeSteps) {
    Rig rig;
    ClientApp& app = *rig.app;
    // "#fff" is read as three short digits, giving 255 for each channel, and "#102030" gives 16,
    // 32 and 48.
    app.process_text(
        R"(&CMD{"op":"theme","font_size":18,"background_color":"#fff","foreground_color":"#102030",)"
        R"("screen_reader":true,"speech_away":"tout","builtin_voice":true,"voice_rate":150,)"
        R"("voice_name":"Hortense","sounds":true})",
        0.0);
    EXPECT_EQ(app.font_size, 18.0f);
    EXPECT_EQ(app.background_color, (Color{255, 255, 255, 255}));
    // The shell is told of the new background colour once here.
    EXPECT_THAT(rig.shell->visuals, ElementsAre(Color{255, 255, 255, 255}));
    EXPECT_EQ(app.foreground_color, (Color{16, 32, 48, 255}));
    EXPECT_TRUE(app.screen_reader);
    EXPECT_EQ(app.speech_away, SpeechAway::All);
    EXPECT_EQ(app.voice_settings, (VoiceSettings{"Hortense", 150, true}));
    EXPECT_TRUE(app.sound_settings.enabled);

    // Absent keys: size and colours kept, the rest back to defaults.
    app.local_sounds_dirty = false;
    app.sound_player_failed = true;
    // The unreadable background "bleu" gives opaque black, "Urgent" maps to Silent, and the
    // missing voice and sound keys fall back to the values checked below.
    app.process_text(
        R"(&CMD{"op":"theme","background_color":"bleu","speech_away":"Urgent",)"
        R"("screen_reader":false,"builtin_voice":true})",
        0.0);
    EXPECT_EQ(app.font_size, 18.0f);
    EXPECT_EQ(app.background_color, (Color{0, 0, 0, 255}));
    EXPECT_EQ(app.foreground_color, (Color{16, 32, 48, 255}));
    EXPECT_EQ(app.speech_away, SpeechAway::Silent);
    EXPECT_EQ(app.voice_settings, (VoiceSettings{std::nullopt, 100, false}));
    EXPECT_FALSE(app.sound_settings.enabled);
    EXPECT_TRUE(app.local_sounds_dirty);
    // This theme also clears sound_player_failed, so a player that failed can be created again,
    // and it marks the local sounds dirty.
    EXPECT_FALSE(app.sound_player_failed);

    // The unreadable foreground "#zz" gives opaque white. The shell's visuals stay at two entries,
    // since this theme sets no background.
    app.process_text(R"(&CMD{"op":"theme","foreground_color":"#zz","screen_reader":false})", 0.0);
    EXPECT_EQ(app.foreground_color, (Color{255, 255, 255, 255}));
    EXPECT_EQ(rig.shell->visuals.size(), 2u);
}

TEST(ApplyCmd, ThemeWithoutScreenReaderIsRejectedWhole) {
    Rig rig;
    LogCapture log;
    // Without screen_reader the theme is refused as a whole, so the size stays at the Rig's 15.
    rig.app->process_text(R"(&CMD{"op":"theme","font_size":30})", 0.0);
    EXPECT_EQ(rig.app->font_size, 15.0f);
    EXPECT_THAT(log.text(), HasSubstr("&CMD illisible"));
}

TEST(ApplyCmd, ThemeFontSizeIsBroughtIntoRangeAndLoggedOnce) {
    struct Case {
        const char* font_size;
        float stored;
    };
    // 1e-40 is denormal and 1e39 overflows a float to infinity; both are brought to a bound, as
    // are 96 and the out-of-range values, while 6 and 21.5 pass unchanged.
    const Case cases[] = {
        {"0", kMinFontSize},      {"-12", kMinFontSize},  {"1e-40", kMinFontSize},  // denormal
        {"5000", kMaxFontSize},   {"3.4e38", kMaxFontSize}, {"1e39", kMaxFontSize},  // infinite as a float
        {"96", kMaxFontSize},     {"6", 6.0f},            {"21.5", 21.5f},
    };
    Rig rig;
    LogCapture log;
    for (const auto& c : cases) {
        // Reset before each case, so a kept value shows the case stored it; the last case leaves
        // 21.5, which the NaN check below relies on.
        rig.app->font_size = 15.0f;
        rig.app->process_text(std::string(R"(&CMD{"op":"theme","screen_reader":false,"font_size":)") +
                                  c.font_size + "}",
                              0.0);
        EXPECT_EQ(rig.app->font_size, c.stored) << c.font_size;
    }
    // Not a number at all: the size in force stays.
    proto::ThemeParams theme;
    // NaN goes straight to apply_theme, since JSON has no literal for it.
    theme.font_size = std::numeric_limits<float>::quiet_NaN();
    rig.app->apply_theme(theme);
    EXPECT_EQ(rig.app->font_size, 21.5f);
    const std::string text = log.text();
    std::size_t warnings = 0;
    for (auto at = text.find("hors limites"); at != std::string::npos; at = text.find("hors limites", at + 1)) {
        ++warnings;
    }
    // Several cases were out of range, yet the warning appears only once in the whole log.
    EXPECT_EQ(warnings, 1u) << text;
}

TEST(ApplyCmd, AlarmsKeepOnlyTheNewestHundredAcrossSessions) {
    Rig rig;
    rig.online();
    // 20,000 alarms: the newest are kept, oldest first, and a front of 19900 with a back of 19999
    // means 100 of them.
    for (int i = 0; i < 20000; ++i) {
        rig.app->process_text(R"(&CMD{"op":"alarm","title":"alarme )" + std::to_string(i) + R"(","message":"m"})", 0.0);
    }
    ASSERT_EQ(rig.app->alarms.size(), kAlarmLimit);
    EXPECT_EQ(rig.app->alarms.front().first, "alarme 19900");
    EXPECT_EQ(rig.app->alarms.back().first, "alarme 19999");
    // Ending the session keeps the alarms.
    rig.app->end_session();
    EXPECT_EQ(rig.app->alarms.size(), kAlarmLimit);
}

TEST(ApplyCmd, BookOpensWithChaptersAndClosesWithout) {
    Rig rig;
    ClientApp& app = *rig.app;
    app.process_text(
        R"(&CMD{"op":"book","title":"Chroniques","version":"2","chapters":[)"
        R"({"title":"I","content":"Au début"},{"title":"II","content":"Ensuite"}]})",
        0.0);
    EXPECT_TRUE(app.book.open);
    EXPECT_EQ(app.book.title, "Chroniques");
    ASSERT_EQ(app.book.chapters.size(), 2u);
    EXPECT_EQ(app.book.chapters[1], (BookChapter{"II", "Ensuite"}));
    EXPECT_EQ(app.book.current, 0u);

    app.book.current = 1;
    app.book.reader_width = 700.0f;
    // An empty chapter list closes the book and resets title, chapters, position and reader width,
    // the width to 500.
    app.process_text(R"(&CMD{"op":"book","title":"x","version":"y","chapters":[]})", 0.0);
    EXPECT_FALSE(app.book.open);
    EXPECT_EQ(app.book.title, "");
    EXPECT_TRUE(app.book.chapters.empty());
    EXPECT_EQ(app.book.current, 0u);
    EXPECT_EQ(app.book.reader_width, 500.0f);
}

TEST(ApplyCmd, AnimSpeaksItsLinesWithoutTheHeader) {
    Rig rig;
    rig.app->process_text(
        R"(&CMD{"op":"anim","id":"a1","header":"Titre","zone":{"width":20,"border":false,"align":"left"},)"
        R"("lines":["un","deux"],"animation":"fade","duration_ms":500,"cycles":1,)"
        R"("params":{"split":"halves","easing":"linear","stagger_ms":0,"fade_in":true}})",
        4.5);
    ASSERT_EQ(rig.app->journal.size(), 1u);
    const auto& anim = std::get<AnimEntry>(rig.app->journal[0]);
    // The time passed to process_text becomes the animation's start time.
    EXPECT_EQ(anim.start_time, 4.5);
    EXPECT_EQ(anim.spec.id, "a1");
    ASSERT_EQ(rig.app->speech_queue.size(), 1u);
    // The speech is the lines joined by a newline; the header is not spoken.
    EXPECT_EQ(rig.app->speech_queue[0].text, "un\ndeux");
    EXPECT_FALSE(rig.app->speech_queue[0].interrupt);
}

TEST(ApplyCmd, ServerDataRecords) {
    Rig rig;
    ClientApp& app = *rig.app;
    // A rotation set beforehand survives a new map.
    app.map.rotation = 90;
    app.process_text(R"(&CMD{"op":"map","rooms":[[1,2,0,3,1,1],[-1,0,0,2,0,0]]})", 0.0);
    ASSERT_EQ(app.map.rooms.size(), 2u);
    EXPECT_EQ(app.map.rooms[1].x, -1);
    EXPECT_EQ(app.map.rotation, 90);

    app.process_text(R"(&CMD{"op":"world","players":4,"time":"midi","season":"hiver","weather":"neige"})",
                     0.0);
    ASSERT_TRUE(app.world_facts);
    EXPECT_EQ(app.world_facts->players, 4u);

    // The empty article {} still counts, so two articles are stored.
    app.process_text(R"(&CMD{"op":"news","articles":[{},{"title":"Fête"}],"offset":5,"total":45})", 0.0);
    EXPECT_EQ(app.news.size(), 2u);
    EXPECT_EQ(app.news_offset, 5u);
    EXPECT_EQ(app.news_total, 45u);

    app.process_text(R"(&CMD{"op":"alarm","title":"Réveil","message":"Debout"})", 0.0);
    app.process_text(R"(&CMD{"op":"alarm","title":"Siège","message":"Aux remparts"})", 0.0);
    EXPECT_EQ(app.alarms.size(), 2u);
    EXPECT_EQ(app.alarms[1].first, "Siège");
    app.process_text(R"(&CMD{"op":"alarm_off"})", 0.0);
    EXPECT_TRUE(app.alarms.empty());

    app.process_text(R"(&CMD{"op":"title","text":"Orlune — Ana"})", 0.0);
    EXPECT_THAT(rig.shell->titles, ElementsAre("Orlune — Ana"));

    app.process_text(R"(&CMD{"op":"refused","notice":"Trop de connexions"})", 0.0);
    EXPECT_EQ(app.refused_notice, "Trop de connexions");
    // None of these ops adds a journal entry.
    EXPECT_TRUE(app.journal.empty());
}

TEST(ApplyCmd, SoundNeedsSoundsOnButPlayDoesNot) {
    Rig rig;
    int creations = 0;
    // The stub counts creations and returns an empty player, which the app takes as a failed
    // creation.
    rig.app->platform.create_sound_player = [&] {
        ++creations;
        return std::unique_ptr<sound::SoundPlayer>();
    };
    rig.app->process_text(R"(&CMD{"op":"sound","event":"porte"})", 0.0);
    rig.app->process_text("texte sans sons", 0.0);
    // A sound with sounds off creates no player, and neither does plain text.
    EXPECT_EQ(creations, 0);
    rig.app->process_text(R"(&CMD{"op":"play","sound":"cloche"})", 0.0);
    EXPECT_EQ(creations, 1);
    // A failed creation waits for the next theme.
    rig.app->process_text(R"(&CMD{"op":"play","sound":"cloche"})", 0.0);
    EXPECT_EQ(creations, 1);
    rig.app->process_text(R"(&CMD{"op":"theme","screen_reader":false,"sounds":true})", 0.0);
    rig.app->process_text(R"(&CMD{"op":"sound","event":"porte"})", 0.0);
    // A theme that turns sounds on lets the next sound try a creation again.
    EXPECT_EQ(creations, 2);
}

}  // namespace
}  // namespace orlune::testing
