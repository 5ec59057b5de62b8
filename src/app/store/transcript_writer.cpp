/*
 * Collects received and sent texts from the window thread into incoming_ under mutex_. A thread of
 * its own swaps that batch out, turns it into stamped lines grouped by day's file, and appends
 * them outside the lock. Text that a failed append did not take stays in waiting_ for the next
 * round, and is trimmed from the front when it grows too large. flush and finish reach the thread
 * through asked_, answered_ and stopping_, and get their reply through finished_ and done_. On
 * each new local day, old files are pruned before that day's first line is added.
 */
#include "app/store/transcript_writer.h"

#include <chrono>
#include <system_error>

#include "app/store/append_file.h"
#include "common/log.h"

namespace orlune {

// now and local may be left empty; they then default to the system clock in whole seconds and to
// local_date_time.
TranscriptWriter::TranscriptWriter(TranscriptOptions options) : options_(std::move(options)) {
    if (!options_.now) {
        options_.now = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
    if (!options_.local) options_.local = local_date_time;
    // The thread starts last, once options_ is complete, since run reads it at once.
    thread_ = std::thread([this] { run(); });
}

TranscriptWriter::~TranscriptWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

std::filesystem::path TranscriptWriter::folder_beside(const std::filesystem::path& settings_file) {
    return settings_file.parent_path() / "journaux";
}

void TranscriptWriter::add(std::int64_t when, TranscriptSide side, std::string_view text, bool& was_empty) {
    // was_empty ends false if incoming_ held records before this call, so only the first text of
    // an empty batch wakes the thread.
    was_empty = was_empty && incoming_.records.empty();
    incoming_.records.push_back({when, side, text.size()});
    incoming_.text.append(text);
}

void TranscriptWriter::received(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    const std::int64_t when = options_.now();
    bool was_empty = true;
    bool full = false;
    {
        std::lock_guard lock(mutex_);
        for (const auto& line : lines) add(when, TranscriptSide::Received, line, was_empty);
        full = incoming_.text.size() >= kWriteAtBytes;
    }
    // The writer sleeps while there is nothing to write, and writes a flood
    // as it comes rather than holding a second of it.
    if (was_empty || full) wake_.notify_one();
}

void TranscriptWriter::sent(std::string_view command) {
    const std::int64_t when = options_.now();
    bool was_empty = true;
    {
        std::lock_guard lock(mutex_);
        add(when, TranscriptSide::Sent, command, was_empty);
    }
    if (was_empty) wake_.notify_one();
}

void TranscriptWriter::flush() {
    std::unique_lock lock(mutex_);
    // Each flush takes a ticket. It returns once the thread has served a batch swapped out after
    // the ticket was taken, or has stopped for good, so a flush after finish does not hang.
    const std::uint64_t ticket = ++asked_;
    wake_.notify_one();
    done_.wait(lock, [&] { return answered_ >= ticket || finished_; });
}

bool TranscriptWriter::finish(std::chrono::steady_clock::time_point by) {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    wake_.notify_one();
    // Returns false when by passes first; the thread keeps running, and the destructor still joins
    // it.
    return done_.wait_until(lock, by, [&] { return finished_; });
}

std::uint64_t TranscriptWriter::errors_logged() const {
    std::lock_guard lock(mutex_);
    return errors_logged_;
}

void TranscriptWriter::run() {
    const auto period = std::chrono::duration<double>(options_.flush_seconds);
    std::unique_lock lock(mutex_);
    while (true) {
        // Asleep until a first line comes; then the lines of the next
        // period join it, and all go to the disk at once.
        wake_.wait(lock, [&] { return stopping_ || asked_ > answered_ || !incoming_.records.empty(); });
        // A flush, a stop or kWriteAtBytes of text cuts the period short; otherwise up to
        // flush_seconds of text gathers.
        wake_.wait_for(lock, period,
                       [&] { return stopping_ || asked_ > answered_ || incoming_.text.size() >= kWriteAtBytes; });
        const bool last = stopping_;
        // asked_ is read before the swap, so only flushes asked before this batch left are marked
        // answered; a later one waits for the next round.
        const std::uint64_t serving = asked_;
        // Swapping hands the batch to the thread and keeps both buffers' capacity for reuse.
        std::swap(writing_, incoming_);
        lock.unlock();
        write(writing_);
        writing_.records.clear();
        writing_.text.clear();
        // A flood's buffers are not kept for the quiet that follows.
        if (writing_.text.capacity() > 4 * kWriteAtBytes) {
            writing_ = Batch{};
        }
        lock.lock();
        answered_ = serving;
        finished_ = last;
        done_.notify_all();
        if (last) return;
    }
}

void TranscriptWriter::remove_old_files(long today) {
    std::error_code ec;
    std::vector<TranscriptFile> files;
    // Listing stops at the first error, and the files found so far are still considered.
    for (std::filesystem::directory_iterator it(options_.folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto day = transcript_file_day(name);
        // Only names that parse as a day's file are counted, so other files in the folder are
        // never removed.
        if (!day || !it->is_regular_file(ec)) continue;
        files.push_back({name, *day, it->file_size(ec)});
    }
    for (const auto& name : transcripts_to_remove(std::move(files), today, options_.bounds)) {
        std::filesystem::remove(options_.folder / name, ec);
        log_info("journal de session supprimé : {}", name);
    }
}

void TranscriptWriter::write(const Batch& batch) {
    // New text joins what waits, one piece for each day's file.
    std::size_t at = 0;
    for (const auto& r : batch.records) {
        const std::string_view text = std::string_view(batch.text).substr(at, r.length);
        at += r.length;
        // Records mostly share a second, so the local time, stamp and day are worked out again
        // only when the second changes.
        if (r.when != cached_second_) {
            cached_second_ = r.when;
            cached_local_ = options_.local(r.when);
            cached_stamp_ = transcript_stamp(cached_local_);
            cached_day_ = days_from_civil(cached_local_.year, cached_local_.month, cached_local_.day);
        }
        const long day = cached_day_;
        // rotated_day_ starts at -1, so the first record creates the folder, prunes old files and
        // picks the day's file; each change of day does the same.
        if (day != rotated_day_) {
            std::error_code ec;
            std::filesystem::create_directories(options_.folder, ec);
            remove_old_files(day);
            rotated_day_ = day;
            file_ = options_.folder / transcript_file_name(cached_local_);
        }
        // A new piece starts whenever the file changes, so text after midnight goes to the next
        // day's file while older waiting text keeps its own file.
        if (waiting_.empty() || waiting_.back().file != file_) waiting_.push_back({file_, {}});
        append_transcript_lines(waiting_.back().text, cached_stamp_, r.side, text);
    }
    if (waiting_.empty()) return;
    // A round with no new records only retries waiting text, and skips creating the folder.
    if (!batch.records.empty()) {
        // The player may have removed the folder meanwhile.
        std::error_code ec;
        std::filesystem::create_directories(options_.folder, ec);
    }
    std::size_t done = 0;
    for (; done < waiting_.size(); ++done) {
        Piece& piece = waiting_[done];
        const AppendOutcome out = append_to_file(piece.file, piece.text);
        if (out.error.empty()) continue;
        // Only the unwritten tail stays, so a retry does not write the same bytes twice.
        piece.text.erase(0, out.written);
        // failing_ limits logging to the first failure of a run; a later round that writes
        // everything logs the recovery and clears it.
        if (!failing_) {
            log_error("journal de session non écrit : {}", out.error);
            std::lock_guard lock(mutex_);
            ++errors_logged_;
        }
        failing_ = true;
        break;
    }
    if (done == waiting_.size() && failing_) {
        log_info("journal de session : écriture reprise");
        failing_ = false;
    }
    // Pieces before done were written whole; the failed piece and those after it stay.
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(done));
    // A disk that keeps refusing: the oldest text goes, whole lines at a time.
    std::size_t total = 0;
    for (const auto& piece : waiting_) total += piece.text.size();
    while (total > options_.max_waiting_bytes && !waiting_.empty()) {
        std::string& front = waiting_.front().text;
        const std::size_t excess = total - options_.max_waiting_bytes;
        // The cut ends on a newline at or after the excess, so only whole lines are dropped. With
        // excess 5 in abc\ndefgh\nij, find starts at 4, finds the newline at 9, and 10 bytes go.
        // With no newline, or an excess as large as the piece, the whole piece goes.
        const std::size_t cut = excess >= front.size() ? std::string::npos : front.find('\n', excess - 1);
        const std::size_t drop = cut == std::string::npos ? front.size() : cut + 1;
        front.erase(0, drop);
        total -= drop;
        if (front.empty()) waiting_.erase(waiting_.begin());
    }
}

}  // namespace orlune
