// What the client hands to the session transcript.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>

#include "app/store/transcript_writer.h"
#include "stand_ins.h"

namespace orlune::testing {
namespace {

namespace fs = std::filesystem;

// Each rig writes its transcript into its own new temp folder. The clock and local time are fixed,
// so every line gets the same stamp and all lines go into one day's file, which written() reads
// back.
struct TranscriptRig : Rig {
    fs::path folder;
    TranscriptRig() {
        // Two random_device draws make the folder name unique, so rigs in parallel tests or
        // folders left from earlier runs do not collide.
        folder = fs::temp_directory_path() /
                 ("orlune-transcript-" + std::to_string(std::random_device{}()) + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        TranscriptOptions options;
        options.folder = folder;
        // An hour-long flush interval keeps a timed flush from firing during a test. Text reaches
        // the file only through the explicit flush in written().
        options.flush_seconds = 3600;
        options.now = [] { return std::int64_t{0}; };
        options.local = [](std::int64_t) { return LocalDateTime{2026, 12, 16, 21, 4, 0}; };
        app->transcript = std::make_unique<TranscriptWriter>(std::move(options));
    }
    ~TranscriptRig() {
        // The writer is destroyed before its folder is removed, so it is no longer using the
        // folder when the folder goes.
        app->transcript.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string written() {
        // The flush must come first, because with the hour-long interval nothing may be on disk
        // yet.
        app->transcript->flush();
        std::ifstream in(folder / "2026-12-16.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Color markup is stripped, the empty line is dropped, and each remaining line is trimmed and
// stamped on its own. A sent command follows the spoken text, prefixed with "> ".
TEST(Transcript, GameTextAsSpokenAndCommandsSent) {
    TranscriptRig rig;
    rig.online();
    rig.app->in_game = true;
    rig.app->process_text("&CLR[#ff0000]Une épée&ECL brille.\n\n  Sortie : nord  ", 1.0);
    rig.app->speak_pending();
    rig.app->send_command("prendre épée", ScreenMode::Full);
    EXPECT_EQ(rig.written(), "21:04:00 Une épée brille.\n21:04:00 Sortie : nord\n21:04:00 > prendre épée\n");
}

TEST(Transcript, MaskedLinesAndUnsentOnesNeverWritten) {
    struct Case {
        const char* what;
        bool mask;
        bool connected;
        const char* command;
        const char* expected;
    };
    // A masked line, such as a password, is never written. Commands that are not sent also leave
    // the transcript empty: one typed with no connection, and the "/unlog" return command.
    const Case cases[] = {
        {"plain", false, true, "regarder", "21:04:00 > regarder\n"},
        {"masked", true, true, "motdepasse", ""},
        {"no connection: dropped, not sent", false, false, "regarder", ""},
        {"return command: not sent", false, true, "/unlog", ""},
    };
    for (const auto& c : cases) {
        // A fresh rig for each case, so every expectation starts from an empty transcript.
        TranscriptRig rig;
        if (c.connected) rig.online();
        rig.app->mask = c.mask;
        rig.app->send_command(c.command, ScreenMode::Full);
        EXPECT_EQ(rig.written(), c.expected) << c.what;
    }
}

// The client ends before the frame that would have spoken them: the texts
// still reach the review list, and the transcript as in the game.
TEST(Transcript, TextsWaitingAtTheClientsEndAreKept) {
    struct Case {
        bool in_game;
        const char* expected;
    };
    const Case cases[] = {
        {true, "21:04:00 Le garde s'en va.\n21:04:00 Au revoir.\n"},
        {false, ""},  // the welcome screen: not yet game text
    };
    for (const auto& c : cases) {
        TranscriptRig rig;
        rig.online();
        rig.app->in_game = c.in_game;
        rig.app->process_text("Le garde s'en va.", 1.0);
        rig.app->process_text("&CLR[#ff0000]Au revoir.&ECL", 1.0);
        // In both cases the queued texts leave the speech queue and go to the review list with
        // markup removed. Only in-game text also goes to the transcript.
        rig.app->keep_before_client_ends();
        EXPECT_TRUE(rig.app->speech_queue.empty());
        EXPECT_EQ(rig.app->review_lines, (std::vector<std::string>{"Le garde s'en va.", "Au revoir."})) << c.in_game;
        EXPECT_EQ(rig.written(), c.expected) << c.in_game;
    }
}

}  // namespace
}  // namespace orlune::testing
