#include "session/event_queue.h"

#include <utility>

namespace orlune::session {

EventQueue::EventQueue(std::size_t capacity, std::function<void()> wake)
    : capacity_(capacity), wake_(std::move(wake)) {}

std::size_t EventQueue::weight(const WsEvent& event) { return event.data.size() + 64; }

bool EventQueue::append(WsEvent&& event) {
    if (finished_) return false;
    if (event.kind == WsEvent::Kind::Error || event.kind == WsEvent::Kind::Closed) finished_ = true;
    bytes_ += weight(event);
    events_.push_back(std::move(event));
    return true;
}

void EventQueue::wake() {
    std::lock_guard lock(wake_mutex_);
    if (wake_) wake_();
}

void EventQueue::push(WsEvent event) {
    {
        std::lock_guard lock(mutex_);
        if (!append(std::move(event))) return;
    }
    wake();
}

void EventQueue::push_group(std::vector<WsEvent>& events) {
    bool any = false;
    {
        std::lock_guard lock(mutex_);
        for (auto& e : events) {
            if (!append(std::move(e))) break;
            any = true;
        }
    }
    events.clear();
    if (any) wake();
}

void EventQueue::drain(std::vector<WsEvent>& out, std::size_t max_bytes) {
    std::function<void()> resume;
    {
        std::lock_guard lock(mutex_);
        std::size_t moved = 0;
        while (head_ < events_.size() && moved < max_bytes) {
            const std::size_t w = weight(events_[head_]);
            moved += w;
            bytes_ -= w;
            out.push_back(std::move(events_[head_++]));
        }
        // Taken events leave their slots behind until the queue empties or
        // they are most of it, so a drain costs what it moves.
        if (head_ == events_.size()) {
            events_.clear();
            head_ = 0;
        } else if (head_ > events_.size() / 2) {
            events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
        if (bytes_ <= capacity_ / 2) {
            resume.swap(resume_);
            room_.notify_all();
        }
    }
    if (resume) resume();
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
    std::function<void()> resume;
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        closed_ = true;
        resume.swap(resume_);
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
