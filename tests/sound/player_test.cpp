/*
 * Tests for SoundPlayer covering the repeat guard, name lookup, variant choice, the event table,
 * text triggers, unreadable files and rescans. Each test builds its player lazily over two scratch
 * folders, a shipped one and a user one. The player's output only appends the paths it receives to
 * a Record that the test also holds, and played() reads the sound names back from that Record.
 * Files written before the first player() call are found by the first library scan. Files written
 * after it need rescan().
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <limits>

#include "sound/sound_player.h"
#include "sound_test_support.h"

namespace orlune::sound {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using testing::LogCapture;
using testing::RecordingOutput;
using testing::TempDir;
using testing::write_text;
using testing::write_wav;
namespace fs = std::filesystem;

// A player over scratch folders whose output only records what it is given.
class PlayerTest : public ::testing::Test {
protected:
    // Every test starts with these seven shipped sounds. Each is a short tone, and the event and
    // trigger tests depend on these exact names.
    void SetUp() override {
        for (const char* name : {"cloche", "epee1", "epee2", "epee3", "vent", "porte", "tonnerre"}) {
            write_wav(shipped / (std::string(name) + ".wav"));
        }
    }

    // The player is built on first use, not in SetUp, so a test can write its own files before
    // Library::scan reads the shipped folder and then the user folder.
    SoundPlayer& player() {
        if (!player_) {
            player_ = std::make_unique<SoundPlayer>(std::make_unique<RecordingOutput>(record),
                                                    Library::scan({shipped.path()}, {user.path()}));
        }
        return *player_;
    }

    // Sound names played so far (file stems), in order.
    std::vector<std::string> played() const {
        // Uses path stems, so "cloche.wav" in either folder shows up as "cloche".
        std::vector<std::string> names;
        for (const auto& path : record->played) {
            names.push_back(path.stem().string());
        }
        return names;
    }

    // Goes through SoundSettings::from_theme with sounds turned on, so triggers are compiled, and
    // bad ones dropped, the same way a real theme's would be.
    SoundSettings settings(std::map<std::string, std::string> events,
                           std::vector<proto::TextTrigger> triggers = {}) {
        proto::ThemeParams theme;
        theme.sounds = true;
        theme.sound_events = std::move(events);
        theme.sound_triggers = std::move(triggers);
        return SoundSettings::from_theme(theme);
    }

    TempDir shipped, user;
    // The player owns the RecordingOutput, but both hold this Record, so what reaches the output
    // stays readable here.
    std::shared_ptr<RecordingOutput::Record> record = std::make_shared<RecordingOutput::Record>();
    std::unique_ptr<SoundPlayer> player_;
};

// The guard counts from the last request that got through, not from a dropped one. The request at
// 10.10 plays because it is 0.10 s after 10.0, even though it is only 0.05 s after the dropped
// request at 10.05.
TEST_F(PlayerTest, RepeatGuardDropsTheSameNameWithin80Ms) {
    player().play("cloche", 10.0);
    player().play("cloche", 10.05);  // dropped
    player().play("vent", 10.05);    // another name is not held back
    player().play("cloche", 10.10);
    EXPECT_THAT(played(), ElementsAre("cloche", "vent", "cloche"));

    // A name without a file is guarded too; it starts its window all the same.
    player().play("absent", 20.0);
    // Points the user-data location at the user folder, so rescan() also looks in
    // user/Orlune/sons.
    testing::ScopedEnv user_data(testing::kUserDataVar, user.path().string());
    write_wav(user / "Orlune" / "sons" / "absent.wav");
    player().rescan();
    // 20.05 is 0.05 s after the miss at 20.0, so it is still guarded and the count stays at three
    // even though the file now exists.
    player().play("absent", 20.05);
    EXPECT_EQ(played().size(), 3u);
    // 0.1 s after the miss, past the 80 ms window, so the newly found file plays.
    player().play("absent", 20.1);
    EXPECT_EQ(played().back(), "absent");
}

// Only one of the two requests reaches the output, and the file that plays is the user's copy, not
// the shipped cloche.wav.
TEST_F(PlayerTest, NamesAreLookedUpExactlyPlayersFirst) {
    write_wav(user / "cloche.wav");
    player().play("Cloche", 1.0);
    player().play("cloche", 1.0);
    ASSERT_EQ(record->played.size(), 1u);
    EXPECT_EQ(record->played[0], user / "cloche.wav");
}

// The case comments give the arithmetic, with r = 500000 for now = 0.5. With no last pick the
// index is r mod n, so 500000 mod 3 = 2. With a last pick it is (last + 1 + (r/7 mod (n-1))) mod
// n. The offset added to last is between 1 and n-1, so the result can never equal last. With n = 2
// that offset is always 1, which is why the NaN case gives 1.
TEST(PickVariant, FollowsTheClockAndNeverRepeats) {
    struct Case {
        double now;
        std::size_t n;
        std::optional<std::size_t> last;
        std::size_t expected;
    };
    const double huge = 1e30;
    const Case cases[] = {
        {0.5, 3, std::nullopt, 2},  // r = 500000
        {0.5, 3, 1, 2},
        {0.5, 3, 2, 0},             // (2 + 1 + (71428 mod 2)) mod 3
        {0.25, 4, 0, 3},            // (0 + 1 + (35714 mod 3)) mod 4
        {1.5, 3, 0, 2},
        {-1.0, 3, std::nullopt, 0}, // negative times count as 0
        {-1.0, 3, 0, 1},
        {huge, 3, std::nullopt, 0}, // saturates at 2^64 - 1
        {huge, 3, 0, 1},
        {std::numeric_limits<double>::quiet_NaN(), 2, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pick_variant(c.now, c.n, c.last), c.expected) << c.now << " n=" << c.n;
    }
}

TEST_F(PlayerTest, EventVariantsNeverPlayTwiceInARow) {
    // Variant names may be separated by runs of spaces or by tabs.
    const auto s = settings({{"combat", "epee1  epee2\tepee3"}});
    // Every step is at least 0.1 s, longer than the 80 ms guard, so all 300 requests reach the
    // output and only variant choice is under test.
    for (int i = 0; i < 300; ++i) {
        // Irregular steps, all past the repeat guard.
        player().play_event(s, "combat", 100.0 + i * 0.1 + (i % 7) * 0.013);
    }
    const auto names = played();
    ASSERT_EQ(names.size(), 300u);
    for (std::size_t i = 1; i < names.size(); ++i) {
        ASSERT_NE(names[i], names[i - 1]) << "at " << i;
    }
    for (const char* variant : {"epee1", "epee2", "epee3"}) {
        // More than 50 of 300 for each of the three variants shows the choice is spread out, not
        // just alternating between two.
        EXPECT_GT(std::count(names.begin(), names.end(), variant), 50) << variant;
    }
}

TEST_F(PlayerTest, EventTableDecidesWhatPlays) {
    write_wav(user / "orage.wav");
    write_wav(user / "combat.wav");
    // "butin" gets a file but no table entry, so it shows that a file alone does not make an event
    // play.
    write_wav(shipped / "butin.wav");
    const auto s = settings({{"connexion", "cloche"},
                             {"combat", "epee1 epee2"},
                             {"vide", "  \t "},
                             {"orage", "tonnerre"}});
    player().play_event(s, "connexion", 1.0);
    player().play_event(s, "vide", 1.0);      // no name: nothing
    player().play_event(s, "butin", 1.0);     // not in the table: nothing, even with a file
    // "alarme" has neither a table entry nor a file.
    player().play_event(s, "alarme", 1.0);
    player().play_event(s, "combat", 1.0);    // the player's own file replaces the variants
    // The user's orage.wav wins over the listed "tonnerre", so the name recorded here is "orage".
    player().play_event(s, "orage", 1.0);
    EXPECT_THAT(played(), ElementsAre("cloche", "combat", "orage"));
    EXPECT_EQ(record->played[1], user / "combat.wav");

    // A copy with only the switch turned off, so the table and triggers are unchanged.
    auto off = s;
    off.enabled = false;
    player().play_event(off, "connexion", 5.0);
    player().play_text(off, "Le vent", 5.0);
    EXPECT_EQ(played().size(), 3u);
    // At 5.0 the last "cloche" (at 1.0) is far outside the guard, so only the switch could stop
    // this request, and it does not.
    player().play("cloche", 5.0);  // a direct request ignores the switch
    EXPECT_EQ(played().back(), "cloche");
}

TEST_F(PlayerTest, TextTriggersPlayEachNameOnceInTriggerOrder) {
    // Two triggers give "vent". Within one text each name plays at most once.
    const auto s = settings({}, {{"*vent*", proto::PatternKind::Joker, "vent"},
                                 {"porte", proto::PatternKind::Regex, "porte"},
                                 {"(?i)vent", proto::PatternKind::Regex, "vent"},
                                 {"*orage*", proto::PatternKind::Joker, "tonnerre"}});
    // Line one, with CRLF, gives vent then porte. Line two gives tonnerre. Line three would give
    // vent again and is skipped.
    player().play_text(s, "Le VENT claque la porte.\r\nUn orage éclate.\nLe vent tombe.", 1.0);
    EXPECT_THAT(played(), ElementsAre("vent", "porte", "tonnerre"));
    // Lines come first: a later line's sound follows an earlier line's.
    player().play_text(s, "Un orage gronde.\nLa porte bat.", 2.0);
    // In the second text, tonnerre comes before porte because its line comes first, even though
    // the porte trigger is listed earlier.
    EXPECT_THAT(played(), ElementsAre("vent", "porte", "tonnerre", "tonnerre", "porte"));

    player().play_text(s, "Rien ici.", 3.0);
    player().play_text(s, "", 3.0);
    EXPECT_EQ(played().size(), 5u);
}

TEST_F(PlayerTest, BadFilesGiveOneWarningAndNothingElse) {
    // A WAV whose header stops half way, random bytes, an empty file, text,
    // a folder and a pipe, each under a sound name.
    const fs::path good = shipped / "cloche.wav";
    std::string wav;
    {
        std::ifstream in(good, std::ios::binary);
        wav.assign(std::istreambuf_iterator<char>(in), {});
    }
    write_text(user / "coupe.wav", wav.substr(0, 20));
    // Fixed, repeatable bytes instead of random ones, so any failure can be reproduced exactly.
    std::string noise(4096, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<char>((i * 7919u + 13u) % 251u);
    }
    write_text(user / "bruit.ogg", noise);
    write_text(user / "vide.flac", "");
    write_text(user / "texte.wav", "Ceci n'est pas un son.\n");
    // Begins with the Ogg page marker but is noise after it, so it gets past a first look at its
    // type.
    write_text(user / "oggs.ogg", "OggS" + noise);
    // A folder with a sound file's name.
    fs::create_directories(user / "dossier.ogg");
#ifndef _WIN32
    // A FIFO with no writer. A blocking open for reading would wait forever.
    ASSERT_EQ(::mkfifo((user / "tube.wav").c_str(), 0600), 0);
#endif

    LogCapture log;
    std::vector<std::string> names{"coupe", "bruit", "vide", "texte", "oggs", "dossier"};
#ifndef _WIN32
    names.push_back("tube");  // a pipe must not block the frame
#endif
    for (const auto& name : names) {
        player().play(name, 1.0);
        const auto lines = log.lines();
        // Exactly one log line per bad name, holding the sound name and the file's path. Clearing
        // the log after each name keeps the names from mixing.
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_THAT(lines[0], StartsWith("Son « " + std::string(name) + " » illisible (" +
                                         (user / name).string()))
            << lines[0];
        log.clear();
    }
    // None of these files ever reaches the output.
    EXPECT_THAT(played(), IsEmpty());
}

TEST_F(PlayerTest, AcceptedFileWithDamagedDataStillStarts) {
    // The header promises more data than the file holds: it plays what is
    // there, without a warning.
    std::string wav;
    {
        std::ifstream in(shipped / "cloche.wav", std::ios::binary);
        wav.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Cutting the file in half keeps the whole header, so the file is accepted even though its
    // data is short.
    write_text(user / "court.wav", wav.substr(0, wav.size() / 2));
    LogCapture log;
    player().play("court", 1.0);
    EXPECT_THAT(log.lines(), IsEmpty());
    EXPECT_THAT(played(), ElementsAre("court"));
}

TEST_F(PlayerTest, RefusedSourceIsReported) {
    // Set before the player is built. The Record is shared, so setting it later would work too.
    record->refuse_with = "plus de place";
    LogCapture log;
    player().play("cloche", 1.0);
    // A refusal from the output is logged as "Son « name » : reason", without the word
    // "illisible".
    EXPECT_THAT(log.lines(), ElementsAre("Son « cloche » : plus de place"));
}

TEST_F(PlayerTest, RescanFindsNewFilesAndKeepsTheGuard) {
    testing::ScopedEnv user_data(testing::kUserDataVar, user.path().string());
    // Misses, because nothing named like this exists yet. The miss still starts a guard window at
    // 1.0.
    player().play("nouveau", 1.0);
    EXPECT_THAT(played(), IsEmpty());
    write_wav(user / "Orlune" / "sons" / "Nouveau.wav");
    player().rescan();
    // rescan() keeps the guard's times, so the window that began at 1.0 still covers 1.05.
    player().play("nouveau", 1.05);  // still inside the guard window
    EXPECT_THAT(played(), IsEmpty());
    player().play("nouveau", 1.2);
    // The recorded stem keeps the file's own case, while the library's key is lower case, as the
    // next line checks.
    EXPECT_THAT(played(), ElementsAre("Nouveau"));
    EXPECT_TRUE(player().library().user.contains("nouveau"));
}

}  // namespace
}  // namespace orlune::sound
