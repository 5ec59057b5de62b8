/*
 * Runs settings writes on one thread started by the first write_later, holding at most one pending
 * job, where a newer job replaces an older one not yet taken. write_now cancels that job and
 * writes on the caller's thread. write_mutex_ keeps file writes one at a time.
 */
#include "app/store/store_writer.h"

#include "common/log.h"

#include "app/store/atomic_file.h"

namespace orlune {

StoreWriter::~StoreWriter() {
    {
        std::lock_guard lock(state_mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // The thread returns only when no job is pending, so a job queued before destruction is
    // written first.
    if (thread_.joinable()) thread_.join();
}

void StoreWriter::write_later(std::filesystem::path file, std::string contents) {
    {
        std::lock_guard lock(state_mutex_);
        pending_ = Job{std::move(file), std::move(contents)};
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

Result<bool> StoreWriter::write_now(const std::filesystem::path& file, const std::string& contents) {
    {
        std::lock_guard lock(state_mutex_);
        pending_.reset();
    }
    std::lock_guard write_lock(write_mutex_);
    return write_file_atomically(file, contents);
}

void StoreWriter::run() {
    std::unique_lock lock(state_mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
        if (!pending_) return;
        // Taken under the write lock, so a write_now that comes meanwhile
        // either drops this job or waits for it and writes after.
        std::unique_lock write_lock(write_mutex_, std::defer_lock);
        // Dropping the state lock before taking the write lock keeps write_mutex_ always taken
        // before state_mutex_, never the reverse.
        lock.unlock();
        write_lock.lock();
        lock.lock();
        if (!pending_) continue;
        Job job = std::move(*pending_);
        pending_.reset();
        lock.unlock();
        if (auto written = write_file_atomically(job.file, job.contents); !written) {
            log_warn("réglages non enregistrés : {}", written.error());
        }
        write_lock.unlock();
        lock.lock();
    }
}

}  // namespace orlune
