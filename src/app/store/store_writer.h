#pragma once
// Puts the store's file on disk. Periodic saves go to a thread of its own so
// a frame never waits for the disk; the save at close is written at once.
// All writes pass through one lock, so they land in the order asked and the
// close-time contents are the last ones on disk.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/result.h"

namespace orlune {

class StoreWriter {
public:
    StoreWriter() = default;
    // Writes what is still waiting, then stops the thread.
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Returns at once. Only the newest contents waiting are written; a
    // failure is logged.
    void write_later(std::filesystem::path file, std::string contents);
    // Drops what waits, lets a write in progress end, then writes these.
    Result<bool> write_now(const std::filesystem::path& file, const std::string& contents);

private:
    struct Job {
        std::filesystem::path file;
        std::string contents;
    };
    void run();

    std::mutex state_mutex_;
    std::condition_variable wake_;
    std::optional<Job> pending_;
    bool stopping_ = false;
    std::mutex write_mutex_;
    std::thread thread_;
};

}  // namespace orlune
