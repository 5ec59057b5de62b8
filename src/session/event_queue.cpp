#include "session/event_queue.h"

#include <string_view>
#include <utility>
#include <vector>

namespace orlune::session {

EventQueue::EventQueue(std::size_t capacity, std::function<void()> wake, CommandReader read_command)
    : capacity_(capacity), wake_(std::move(wake)), read_command_(std::move(read_command)) {}

// A command read weighs its text: the reading runs ahead of the window by
// no more than the texts would.
std::size_t EventQueue::weight(const WsEvent& event) {
    return (event.command ? event.command->text_bytes : event.data.size()) + 64;
}

bool EventQueue::read_on_arrival(WsEvent::Kind kind, std::string_view data) {
    return kind == WsEvent::Kind::Text && data.size() >= kReadOnArrivalBytes && data.starts_with("&CMD");
}

WsEvent EventQueue::read(std::string_view text) const {
    auto command = std::make_shared<ReadCommand>(read_command_(text.substr(4)));
    command->text_bytes = text.size();
    return WsEvent{WsEvent::Kind::Command, {}, std::move(command)};
}

std::size_t MessagePack::weight() const { return bytes.size() + 64 * parts.size(); }

std::size_t EventQueue::weight(const Item& item) {
    return item.pack.empty() ? weight(item.event) : item.pack.weight();
}

void EventQueue::wake() {
    std::lock_guard lock(wake_mutex_);
    if (wake_) wake_();
}

void EventQueue::push(WsEvent event) {
    // Read before the lock: the reading takes time, the queue none.
    if (read_command_ && read_on_arrival(event.kind, event.data)) event = read(std::exchange(event.data, {}));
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
    const auto read_here = [&](const MessagePack::Part& part, std::size_t at) {
        return read_command_ && read_on_arrival(part.kind, std::string_view(pack.bytes).substr(at, part.size));
    };
    bool any = false;
    for (std::size_t i = 0, at = 0; i < pack.parts.size() && !any; at += pack.parts[i++].size) {
        any = read_here(pack.parts[i], at);
    }
    if (!any) {
        Item whole{{}, std::move(pack)};
        pack = {};
        push_items(&whole, 1);
        return;
    }
    // The large commands come out of the pack, read, each in its place
    // between the runs of messages around it.
    std::vector<Item> items;
    MessagePack run;
    std::size_t at = 0;
    for (const auto& part : pack.parts) {
        const std::string_view data = std::string_view(pack.bytes).substr(at, part.size);
        if (read_here(part, at)) {
            if (!run.empty()) items.push_back(Item{{}, std::exchange(run, {})});
            items.push_back(Item{read(data), {}});
        } else {
            run.add(part.kind, data);
        }
        at += part.size;
    }
    if (!run.empty()) items.push_back(Item{{}, std::move(run)});
    pack = {};
    push_items(items.data(), items.size());
}

void EventQueue::push_items(Item* items, std::size_t count) {
    bool wake_now = false;
    {
        std::lock_guard lock(mutex_);
        if (finished_) return;
        for (std::size_t i = 0; i < count; ++i) {
            bytes_ += weight(items[i]);
            items_.push_back(std::move(items[i]));
        }
        wake_now = !std::exchange(woken_, true);
    }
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
