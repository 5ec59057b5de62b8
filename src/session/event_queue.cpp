#include "session/event_queue.h"

#include <utility>

namespace orlune::session {

EventQueue::EventQueue(std::size_t capacity, std::function<void()> wake)
    : capacity_(capacity), wake_(std::move(wake)) {}

std::size_t EventQueue::weight(const WsEvent& event) { return event.data.size() + 64; }

std::size_t MessagePack::weight() const { return bytes.size() + 64 * parts.size(); }

std::size_t EventQueue::weight(const Item& item) {
    return item.pack.empty() ? weight(item.event) : item.pack.weight();
}

void EventQueue::wake() {
    std::lock_guard lock(wake_mutex_);
    if (wake_) wake_();
}

void EventQueue::push(WsEvent event) {
    bool wake_now = false;
    {
        std::lock_guard lock(mutex_);
        if (finished_) return;
        if (event.kind == WsEvent::Kind::Error || event.kind == WsEvent::Kind::Closed) finished_ = true;
        bytes_ += weight(event);
        items_.push_back(Item{std::move(event), {}});
        wake_now = !std::exchange(woken_, true);
    }
    if (wake_now) wake();
}

void EventQueue::push_pack(MessagePack& pack) {
    if (pack.empty()) return;
    bool wake_now = false;
    {
        std::lock_guard lock(mutex_);
        if (finished_) {
            pack = {};
            return;
        }
        bytes_ += pack.weight();
        items_.push_back(Item{{}, std::move(pack)});
        wake_now = !std::exchange(woken_, true);
    }
    pack = {};
    if (wake_now) wake();
}

bool EventQueue::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

bool EventQueue::awaiting_drain() const {
    std::lock_guard lock(mutex_);
    return woken_;
}

bool EventQueue::call_after_drain(std::function<void()> drained) {
    std::lock_guard lock(mutex_);
    if (!woken_ || closed_) return false;
    drained_.swap(drained);
    return true;
}

void EventQueue::drain(std::vector<WsEvent>& out, std::size_t max_bytes) {
    std::function<void()> resume;
    std::function<void()> drained;
    taken_.clear();
    {
        std::lock_guard lock(mutex_);
        woken_ = false;
        drained.swap(drained_);
        std::size_t moved = 0;
        while (head_ < items_.size() && moved < max_bytes) {
            const std::size_t w = weight(items_[head_]);
            moved += w;
            bytes_ -= w;
            taken_.push_back(std::move(items_[head_++]));
        }
        // Taken items leave their slots behind until the queue empties or
        // they are most of it, so a drain costs what it moves.
        if (head_ == items_.size()) {
            items_.clear();
            head_ = 0;
        } else if (head_ > items_.size() / 2) {
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
        if (bytes_ <= capacity_ / 2) {
            resume.swap(resume_);
            room_.notify_all();
        }
    }
    // The messages' own texts are made here, outside the lock.
    for (auto& item : taken_) {
        if (item.pack.empty()) {
            out.push_back(std::move(item.event));
            continue;
        }
        // A pack of one message is that message: a huge one, read on its
        // own, is handed on without a copy.
        if (item.pack.parts.size() == 1) {
            out.push_back(WsEvent{item.pack.parts.front().kind, std::move(item.pack.bytes)});
            continue;
        }
        std::size_t at = 0;
        for (const auto& part : item.pack.parts) {
            out.push_back(WsEvent{part.kind, item.pack.bytes.substr(at, part.size)});
            at += part.size;
        }
    }
    taken_.clear();
    if (resume) resume();
    if (drained) drained();
}

bool EventQueue::has_room_or(std::function<void()> resume) {
    std::lock_guard lock(mutex_);
    if (bytes_ < capacity_ || closed_) return true;
    resume_ = std::move(resume);
    return false;
}

bool EventQueue::wait_for_room() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return bytes_ < capacity_ || closed_; });
    return !closed_;
}

void EventQueue::close() {
    // Let go outside the lock: they may hold the last reference to the reader.
    std::function<void()> resume;
    std::function<void()> drained;
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        closed_ = true;
        resume.swap(resume_);
        drained.swap(drained_);
        room_.notify_all();
    }
    std::lock_guard lock(wake_mutex_);
    wake_ = nullptr;
}

std::size_t EventQueue::pending_bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::size_t EventQueue::room() const {
    std::lock_guard lock(mutex_);
    return bytes_ < capacity_ ? capacity_ - bytes_ : 0;
}

}  // namespace orlune::session
