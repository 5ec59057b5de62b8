/*
 * Tests the transcript store from its pure helpers up to the writer: line formatting and day-file
 * naming, the rotation rule that picks files to delete, then TranscriptWriter on a real scratch
 * folder. TestClock feeds the writer its time through the options, so a test crosses midnight by
 * moving `now` instead of sleeping. The flush period is an hour, so the writes checked come from
 * flush(), finish() or the writer leaving scope. The POSIX-only cases point the day's file at a
 * FIFO or at /dev/full to make a write hang or fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "app/store/transcript_line.h"
#include "app/store/transcript_rotation.h"
#include "app/store/transcript_writer.h"

namespace orlune {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;

// Reads in binary so line endings reach the comparison untranslated; a file that cannot be opened
// gives an empty string.
std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each instance gets its own directory under the system temp folder, named from two random_device
// draws, and removes it recursively when destroyed.
struct ScratchFolder {
    fs::path path;
    ScratchFolder() {
        path = fs::temp_directory_path() /
               ("orlune-journaux-" + std::to_string(std::random_device{}()) + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(path);
    }
    ~ScratchFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

TEST(TranscriptLine, Format) {
    struct Case {
        LocalDateTime when;
        TranscriptSide side;
        std::string text;
        std::string lines;
    };
    // A sent line gets "> " after the time, empty text still yields one line, and a CRLF inside
    // the text splits it into lines that share one time stamp.
    const Case cases[] = {
        {{2026, 12, 16, 9, 5, 7}, TranscriptSide::Received, "Vous voyez une épée.", "09:05:07 Vous voyez une épée.\n"},
        {{2026, 12, 16, 23, 59, 59}, TranscriptSide::Sent, "prendre épée", "23:59:59 > prendre épée\n"},
        {{2026, 1, 2, 0, 0, 0}, TranscriptSide::Sent, "", "00:00:00 > \n"},
        {{2026, 1, 2, 14, 30, 0}, TranscriptSide::Received, "Nord\r\nSud", "14:30:00 Nord\n14:30:00 Sud\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_transcript_lines(out, c.when, c.side, c.text);
        EXPECT_EQ(out, c.lines) << c.text;
    }
}

TEST(TranscriptLine, DayFiles) {
    EXPECT_EQ(transcript_file_name({2026, 3, 4, 23, 0, 0}), "2026-03-04.txt");
    struct Case {
        const char* name;
        std::optional<long> day;
    };
    // "1970-01-01.txt" is day 0, so the day is counted from the Unix epoch. The leap case checks
    // that 2024-03-01 is one day after 2024-02-29. A bad month, an extra suffix, digits replaced
    // by letters or another name all give nullopt.
    const Case cases[] = {
        {"1970-01-01.txt", 0},
        {"2026-12-16.txt", days_from_civil(2026, 12, 16)},
        {"2024-03-01.txt", days_from_civil(2024, 2, 29) + 1},
        {"2026-13-01.txt", std::nullopt},
        {"2026-12-16.txt.bak", std::nullopt},
        {"notes.txt", std::nullopt},
        {"2026-1a-16.txt", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(transcript_file_day(c.name), c.day) << c.name;
}

TEST(TranscriptRotation, OldestGoFirst) {
    constexpr std::uintmax_t MB = 1024 * 1024;
    const long today = 1000;
    struct Case {
        const char* what;
        std::vector<TranscriptFile> files;
        std::vector<std::string> removed;
    };
    // The input order is shuffled and the result is compared in order, so files come back oldest
    // first. Age: today-90 goes, today-89 stays. Size: 310 MB total is over; removing a leaves 210
    // MB, still over; removing b leaves 110 MB, which fits. Exactly 200 MB stays. Today's file is
    // never removed, even when it alone is over the bound.
    const Case cases[] = {
        {"within bounds", {{"a", today - 89, 1}, {"b", today, 1}}, {}},
        {"90 days old", {{"b", today - 1, 1}, {"a", today - 90, 1}, {"c", today, 1}}, {"a"}},
        {"too many bytes: oldest first until it fits",
         {{"c", today - 1, 100 * MB}, {"a", today - 3, 100 * MB}, {"b", today - 2, 100 * MB}, {"d", today, 10 * MB}},
         {"a", "b"}},
        {"exactly the bound stays", {{"a", today - 1, 100 * MB}, {"b", today, 100 * MB}}, {}},
        {"today's file is kept even alone over the bound", {{"a", today - 1, 1}, {"b", today, 300 * MB}}, {"a"}},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(transcripts_to_remove(c.files, today, {}), ElementsAreArray(c.removed)) << c.what;
    }
}

// A clock the test moves; local time is UTC here.
struct TestClock {
    // 10:00:00 on 2026-12-16, as seconds since the epoch; tests add to it to move time.
    std::int64_t now = days_from_civil(2026, 12, 16) * 86400L + 10 * 3600;
    TranscriptOptions options(const fs::path& folder) {
        TranscriptOptions o;
        o.folder = folder;
        o.flush_seconds = 3600;  // only flush() and the end write
        // Captures `this`: the options must not outlive the TestClock, and a change to `now` is
        // seen on the writer's next call.
        o.now = [this] { return now; };
        o.local = [](std::int64_t t) {
            // Only times in 2026 or 2027 find a date; any other time falls through to a default
            // LocalDateTime.
            const long day = static_cast<long>(t / 86400);
            // Back from days to a date, through the file names' own rule.
            for (int y = 2026; y <= 2027; ++y) {
                for (int m = 1; m <= 12; ++m) {
                    for (int d = 1; d <= 31; ++d) {
                        if (days_from_civil(y, m, d) == day) {
                            // Seconds into the day; 36000 gives 10:00:00.
                            const int s = static_cast<int>(t % 86400);
                            return LocalDateTime{y, m, d, s / 3600, s / 60 % 60, s % 60};
                        }
                    }
                }
            }
            return LocalDateTime{};
        };
        return o;
    }
};

TEST(TranscriptWriter, EachDayItsFileAndTheRestAtTheEnd) {
    ScratchFolder dir;
    const fs::path folder = dir.path / "journaux";
    TestClock clock;
    {
        TranscriptWriter writer(clock.options(folder));
        // Each string in the list becomes its own stamped line.
        writer.received({"Bienvenue à Orlune.", "Une épée rouillée est ici."});
        writer.sent("prendre epee");
        writer.flush();
        EXPECT_EQ(read_all(folder / "2026-12-16.txt"),
                  "10:00:00 Bienvenue à Orlune.\n10:00:00 Une épée rouillée est ici.\n10:00:00 > prendre epee\n");
        // 10:00:00 plus 14 h 5 s is 00:00:05 on the 17th, so the line goes to the next day's file,
        // written when the writer leaves scope.
        clock.now += 14 * 3600 + 5;  // past midnight
        writer.received({"Le jour se lève."});
    }
    EXPECT_EQ(read_all(folder / "2026-12-17.txt"), "00:00:05 Le jour se lève.\n");
}

TEST(TranscriptWriter, OldFilesGoAtTheFirstWrite) {
    ScratchFolder dir;
    TestClock clock;
    fs::create_directories(dir.path);
    // 2026-09-18 is 89 days old, and notes.txt does not match the day-file pattern, so both
    // survive the rotation.
    for (const char* name : {"2026-09-17.txt", "2026-09-18.txt", "notes.txt"}) std::ofstream(dir.path / name) << "x\n";
    {
        TranscriptWriter writer(clock.options(dir.path));
        writer.received({"ligne"});
    }
    // 2026-09-17 is 90 days before 2026-12-16.
    EXPECT_FALSE(fs::exists(dir.path / "2026-09-17.txt"));
    EXPECT_TRUE(fs::exists(dir.path / "2026-09-18.txt"));
    EXPECT_TRUE(fs::exists(dir.path / "notes.txt"));
}

// After finish() returns true within its 20 s limit, later lines are dropped and flush() returns
// without writing.
TEST(TranscriptWriter, FinishWritesWhatWaitsAndStops) {
    ScratchFolder dir;
    TestClock clock;
    TranscriptWriter writer(clock.options(dir.path));
    writer.received({"Adieu."});
    writer.sent("quitter");
    // The period is an hour: only the finish writes them.
    ASSERT_TRUE(writer.finish(std::chrono::steady_clock::now() + std::chrono::seconds(20)));
    const std::string written = "10:00:00 Adieu.\n10:00:00 > quitter\n";
    EXPECT_EQ(read_all(dir.path / "2026-12-16.txt"), written);
    writer.received({"trop tard"});
    writer.flush();  // returns: nothing is written any more
    EXPECT_EQ(read_all(dir.path / "2026-12-16.txt"), written);
}

// /dev/full, a disk that is always full, is Linux's.
#ifndef _WIN32
// A write that does not return (a FIFO nobody reads) holds the writer's
// thread: the end waits for it only until its time is up.
TEST(TranscriptWriter, FinishDoesNotWaitForAStuckDisk) {
    ScratchFolder dir;
    TestClock clock;
    const fs::path today = dir.path / "2026-12-16.txt";
    // Opening a FIFO for writing blocks until a reader opens it, so the writer's first write
    // hangs.
    ASSERT_EQ(::mkfifo(today.c_str(), 0600), 0);
    TranscriptWriter writer(clock.options(dir.path));
    writer.received({"ligne"});
    const auto start = std::chrono::steady_clock::now();
    // finish() must give up after its 100 ms and return false.
    EXPECT_FALSE(writer.finish(start + std::chrono::milliseconds(100)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Let the writer through, so it can be joined.
    std::ifstream reader(today);
    std::string line;
    std::getline(reader, line);
    EXPECT_EQ(line, "10:00:00 ligne");
}

TEST(TranscriptWriter, FullDiskIsLoggedOnceAndLinesWaitForRoom) {
    ScratchFolder dir;
    TestClock clock;
    fs::create_directories(dir.path);
    const fs::path today = dir.path / "2026-12-16.txt";
    // Every write through this link fails with no space left.
    fs::create_symlink("/dev/full", today);  // every write: no space left
    TranscriptWriter writer(clock.options(dir.path));
    writer.received({"un"});
    writer.flush();
    writer.sent("deux");
    writer.flush();
    // Two failed flushes are logged once, and the lines are kept rather than dropped.
    EXPECT_EQ(writer.errors_logged(), 1u);
    // With the link gone, the next flush creates a regular file and writes all three waiting lines
    // in order.
    fs::remove(today);  // room again
    writer.received({"trois"});
    writer.flush();
    EXPECT_EQ(read_all(today), "10:00:00 un\n10:00:00 > deux\n10:00:00 trois\n");
}

TEST(TranscriptWriter, WaitingTextKeepsWithinItsBound) {
    ScratchFolder dir;
    TestClock clock;
    fs::create_directories(dir.path);
    const fs::path today = dir.path / "2026-12-16.txt";
    fs::create_symlink("/dev/full", today);
    auto options = clock.options(dir.path);
    // "10:00:00 ligne 1 abcd\n" is 8 + 1 + 12 + 1 = 22 bytes. The third line would make 66 bytes,
    // so the oldest waiting line is dropped to stay within 44.
    options.max_waiting_bytes = 44;  // two lines of 22 bytes
    TranscriptWriter writer(std::move(options));
    for (const char* line : {"ligne 1", "ligne 2", "ligne 3"}) {
        writer.received({std::string(line) + " abcd"});
        writer.flush();
    }
    fs::remove(today);
    writer.flush();
    EXPECT_EQ(read_all(today), "10:00:00 ligne 2 abcd\n10:00:00 ligne 3 abcd\n");
}
#endif

}  // namespace
}  // namespace orlune
