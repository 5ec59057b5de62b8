#pragma once
// The session transcript: every game text received and every command sent,
// with its time, appended to one plain UTF-8 file a day. The window thread
// only hands lines over; a thread of its own writes them at least every
// second, and what it has written survives the client being killed. A full
// disk costs the lines that do not fit, never the game.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/store/transcript_line.h"
#include "app/store/transcript_rotation.h"

namespace orlune {

struct TranscriptOptions {
    std::filesystem::path folder;
    double flush_seconds = 1.0;
    TranscriptBounds bounds;
    // Seconds since 1970 (UTC) and their local date and time; the system's
    // clock unless a test gives its own.
    std::function<std::int64_t()> now;
    std::function<LocalDateTime(std::int64_t)> local;
    // What may wait for a disk that refuses it; older text goes first.
    std::size_t max_waiting_bytes = 4u << 20;
};

class TranscriptWriter {
public:
    explicit TranscriptWriter(TranscriptOptions options);
    // Writes what is still waiting, then stops the thread.
    ~TranscriptWriter();
    TranscriptWriter(const TranscriptWriter&) = delete;
    TranscriptWriter& operator=(const TranscriptWriter&) = delete;

    // Both return at once.
    void received(const std::vector<std::string>& lines);
    void sent(std::string_view command);
    // Waits until everything handed over so far has been written or refused.
    void flush();
    // The client's end: writes what was handed over and stops the thread,
    // waiting until `by` at most; true when all of it is written. Lines
    // handed over afterwards are not written.
    bool finish(std::chrono::steady_clock::time_point by);
    // Write failures put in the log: one for each run of failures.
    std::uint64_t errors_logged() const;

    // "journaux" beside the settings file.
    static std::filesystem::path folder_beside(const std::filesystem::path& settings_file);

private:
    // The texts follow each other in one string, so a flood costs the
    // window thread a copy and no allocation a line.
    struct Record {
        std::int64_t when = 0;
        TranscriptSide side = TranscriptSide::Received;
        std::size_t length = 0;
    };
    // Text handed over beyond this is written at once, not at the next
    // flush: a flood then costs a few of these, not a second of its text.
    static constexpr std::size_t kWriteAtBytes = 1u << 20;
    struct Batch {
        std::vector<Record> records;
        std::string text;
    };
    void add(std::int64_t when, TranscriptSide side, std::string_view text, bool& was_empty);
    void run();
    void write(const Batch& batch);
    void remove_old_files(long today);

    TranscriptOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    Batch incoming_;
    std::uint64_t asked_ = 0;    // flush requests made
    std::uint64_t answered_ = 0;  // flush requests served
    bool stopping_ = false;
    bool finished_ = false;  // the thread wrote its last batch
    std::uint64_t errors_logged_ = 0;
    // Writer thread only.
    struct Piece {
        std::filesystem::path file;
        std::string text;
    };
    std::vector<Piece> waiting_;  // text not written yet, oldest first
    std::filesystem::path file_;
    bool failing_ = false;
    long rotated_day_ = -1;
    std::int64_t cached_second_ = -1;
    LocalDateTime cached_local_;
    std::string cached_stamp_;
    long cached_day_ = 0;
    Batch writing_;  // swapped with incoming_, so both keep their room
    std::thread thread_;
};

}  // namespace orlune
