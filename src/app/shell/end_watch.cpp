/*
 * A watcher thread started by the constructor sleeps until ask() records the request time, then
 * waits until the budget runs out. If the window thread has not begun saving by then, the watch
 * takes over: begin_save refuses from that point, and the last work gets the kept text before end
 * runs. If a save is under way or done, the watch waits save_grace longer before ending. All state
 * sits under mutex_, and asked_ mirrors asked_at_ so that callers can poll it without locking.
 */
#include "app/shell/end_watch.h"

#include <utility>

namespace orlune {

EndWatch::EndWatch(Options options) : options_(std::move(options)) {
    // Started last, so every member is set before run() reads it.
    thread_ = std::thread([this] { run(); });
}

EndWatch::~EndWatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void EndWatch::ask() {
    {
        std::lock_guard lock(mutex_);
        // Only the first request counts, so repeated requests never push the deadline back.
        if (asked_at_) return;
        asked_at_ = Clock::now();
        asked_.store(true, std::memory_order_release);
    }
    wake_.notify_all();
}

void EndWatch::set_last_work(LastWork work) {
    std::lock_guard lock(mutex_);
    last_work_ = std::move(work);
}

void EndWatch::keep(std::string kept) {
    std::lock_guard lock(mutex_);
    kept_ = std::move(kept);
}

std::optional<EndWatch::Clock::time_point> EndWatch::deadline() const {
    std::lock_guard lock(mutex_);
    if (!asked_at_) return std::nullopt;
    return *asked_at_ + options_.budget;
}

bool EndWatch::begin_save() {
    std::lock_guard lock(mutex_);
    if (stage_ == Stage::TakenOver) return false;
    stage_ = Stage::Saving;
    return true;
}

void EndWatch::end_save() {
    {
        std::lock_guard lock(mutex_);
        // Only Saving moves to Saved, and an end_save after a takeover leaves TakenOver in place.
        if (stage_ == Stage::Saving) stage_ = Stage::Saved;
    }
    wake_.notify_all();
}

void EndWatch::run() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return stopping_ || asked_at_.has_value(); });
    if (stopping_) return;
    const Clock::time_point deadline = *asked_at_ + options_.budget;
    // The predicate makes this return true only when stopping, and false once the deadline passes.
    if (wake_.wait_until(lock, deadline, [&] { return stopping_; })) return;
    std::string kept;
    // Copied under the lock so that it can run after the unlock.
    const LastWork last_work = last_work_;
    if (stage_ == Stage::Running) {
        // Whatever the window thread does next, it writes nothing.
        stage_ = Stage::TakenOver;
        kept = std::move(kept_);
    } else {
        // The window thread is saving or past it: it ends the process
        // itself unless it is stuck, and its save is newer than the kept one.
        if (wake_.wait_until(lock, deadline + options_.save_grace, [&] { return stopping_; })) return;
    }
    // The callbacks run unlocked, so keep() and ask() from other threads do not wait on them.
    lock.unlock();
    if (last_work) last_work(kept, Clock::now() + options_.last_work_time);
    if (options_.end) options_.end();
}

}  // namespace orlune
