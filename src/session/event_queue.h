#pragma once
// The events of one connection on their way from its thread to the GUI
// thread, bounded in bytes. When the GUI falls behind, the connection stops
// reading instead of queueing more: the server then meets TCP's own
// back-pressure, and nothing is dropped or reordered.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session/ws_client.h"

namespace orlune::session {

// Received data waiting for the GUI; once this much waits, the connection
// stops reading until the GUI has taken half of it.
inline constexpr std::size_t kMaxPendingBytes = 64u * 1024u * 1024u;

// Text and binary messages handed over together, their bytes end to end.
// The GUI thread makes each message's own text when it takes them: memory
// allocated on the connection's thread and freed on the GUI thread costs
// both threads far more than a copy.
struct MessagePack {
    struct Part {
        WsEvent::Kind kind = WsEvent::Kind::Text;
        std::size_t size = 0;
    };
    std::string bytes;
    std::vector<Part> parts;

    void add(WsEvent::Kind kind, std::string_view data) {
        bytes.append(data);
        parts.push_back(Part{kind, data.size()});
    }
    // The same, taking the message's own storage when the pack is empty.
    void adopt(WsEvent::Kind kind, std::string&& data) {
        if (!parts.empty()) return add(kind, std::string_view(data));
        parts.push_back(Part{kind, data.size()});
        bytes = std::move(data);
    }
    bool empty() const { return parts.empty(); }
    // What its messages weigh in the queue.
    std::size_t weight() const;
};

class EventQueue {
public:
    using CommandReader = std::function<ReadCommand(std::string_view json)>;
    // `read_command` (may be none) reads the large commands as they are
    // pushed, on the pushing thread (WsOptions::read_command).
    EventQueue(std::size_t capacity, std::function<void()> wake, CommandReader read_command = {});

    // Queued, then the GUI is woken (outside the lock, so the wake-up may
    // drain at once) unless it was woken since it last drained: one wake-up
    // brings everything queued until that drain. Nothing is queued once the
    // queue is closed, nor after an error or a close event.
    void push(WsEvent event);
    // The same for the messages of a pack, under one lock and with one
    // wake-up at most; the pack is left empty.
    void push_pack(MessagePack& pack);

    // A text the reader takes: a "&CMD" text of kReadOnArrivalBytes or more.
    static bool read_on_arrival(WsEvent::Kind kind, std::string_view data);

    // The GUI was woken and has not drained since: whatever is queued now
    // goes with that drain, without a wake-up of its own.
    bool awaiting_drain() const;

    // For a reader driven by callbacks that may wait to gather: when the GUI
    // is due to drain, keeps `drained` to call once, on the draining thread,
    // after that drain (never after `close`), and returns true; otherwise
    // keeps nothing and returns false. A later call replaces a kept one.
    bool call_after_drain(std::function<void()> drained);

    // Moves events, oldest first, until at least `max_bytes` have moved or
    // none are left; a reader held back by a full queue is let go once the
    // queue is down to half.
    void drain(std::vector<WsEvent>& out, std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

    // For a reader driven by callbacks: true when there is room for another
    // message. Otherwise `resume` is kept and called once, on the draining
    // thread, when there is room again (never after `close`).
    bool has_room_or(std::function<void()> resume);

    // For a reader on a thread of its own: waits for room; false once closed.
    bool wait_for_room();

    // Both ends are gone: nothing more is queued and no wake-up or resume
    // runs once this returns; a waiting reader is released.
    void close();

    // An error or a close is queued: nothing follows what waits now.
    bool finished() const;

    std::size_t pending_bytes() const;
    // How much more may be queued before the reader is held back.
    std::size_t room() const;

    // What one event weighs: its data and a fixed share for the record, so
    // a flood of empty messages is bounded too.
    static std::size_t weight(const WsEvent& event);

private:
    // One event, or a pack of messages.
    struct Item {
        WsEvent event;
        MessagePack pack;
    };
    static std::size_t weight(const Item& item);
    void wake();
    // A large command's text turned into the command, weighing what its
    // text weighed.
    WsEvent read(std::string_view text) const;
    // Queues the items, then wakes the GUI as push does.
    void push_items(Item* items, std::size_t count);

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::vector<Item> items_;
    std::size_t head_ = 0;  // items_ before head_ are taken
    std::vector<Item> taken_;  // the GUI thread's, kept for its storage
    std::size_t bytes_ = 0;
    bool finished_ = false;  // an error or a close was queued, or closed
    bool woken_ = false;     // woken since the last drain
    bool closed_ = false;    // the ends are gone
    std::function<void()> resume_;
    std::function<void()> drained_;
    // Held while the wake-up runs, so `close` can wait for one in flight.
    std::mutex wake_mutex_;
    std::function<void()> wake_;
    const CommandReader read_command_;
};

}  // namespace orlune::session
