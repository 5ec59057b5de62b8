#pragma once
// The WebSocket client: opens one connection and runs it on its own thread.
// Events reach the GUI thread through the receiver, in order; the wake-up
// action is called right after each event is queued (called first, a frame
// could run and drain before the event lands, and the event would then wait
// for the next input).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"
#include "protocol/messages.h"

namespace orlune::session {

// A "&CMD" text read where it arrived (WsOptions::read_command).
struct ReadCommand {
    std::optional<proto::CmdMsg> command;  // absent when it could not be read
    std::string error;                     // then the reader's error text
    std::string excerpt;                   // and the start of its JSON, for the log
    std::uint32_t cuts = 0;                // what the reading cut, in the reading function's own terms
    std::size_t text_bytes = 0;            // the size of the text it was read from
};

// Commands from this size on are read on the connection's thread; smaller
// ones cost a frame little, and their allocations stay on the window's
// thread (memory allocated on one thread and freed on another costs both
// far more than the reading of a small command).
inline constexpr std::size_t kReadOnArrivalBytes = 64u * 1024u;

struct WsOptions {
    std::size_t max_message_size = 64u * 1024u * 1024u;
    // While the window is due to drain, new bytes may wait in the socket to
    // be read together after that drain, for at most this long: a window
    // that is stuck still has the server's pings read and answered.
    std::chrono::milliseconds longest_gather{250};
    // Reads the JSON of a "&CMD" text of kReadOnArrivalBytes or more on the
    // connection's thread, before it is queued: the window thread gets it
    // read and bounded (Kind::Command), in its place among the messages.
    // Runs on that thread: it must touch nothing else. None: every text
    // goes on as it came.
    std::function<ReadCommand(std::string_view json)> read_command{};
};

struct WsEvent {
    enum class Kind { Opened, Text, Binary, Command, Other, Error, Closed };
    WsEvent(Kind kind = Kind::Other, std::string data = {}, std::shared_ptr<ReadCommand> command = {})
        : kind(kind), data(std::move(data)), command(std::move(command)) {}
    Kind kind;
    std::string data;  // text, binary bytes, or the error text
    std::shared_ptr<ReadCommand> command;  // Kind::Command: the "&CMD" text, read
};

class WsSender {
public:
    virtual ~WsSender() = default;
    // Queues one text frame; dropped silently once the connection is gone.
    virtual void send_text(std::string text) = 0;
};

class WsReceiver {
public:
    virtual ~WsReceiver() = default;
    // Moves every waiting event to the end of `out`, without blocking.
    virtual void drain(std::vector<WsEvent>& out) = 0;
    // The same, stopping once at least `max_bytes` have moved: a backlog
    // then waits in the connection's bounded queue, holding the reading
    // back, rather than in the window's hands beside a refilled queue.
    virtual void drain_up_to(std::vector<WsEvent>& out, std::size_t max_bytes) {
        (void)max_bytes;
        drain(out);
    }
    // An error or a close is queued behind the events not drained yet, so
    // the GUI can see the connection's end through a backlog.
    virtual bool end_waiting() { return false; }
};

// Dropping both ends closes the connection and stops its thread.
struct WsConnection {
    std::shared_ptr<WsSender> sender;
    std::shared_ptr<WsReceiver> receiver;
};

class WsClient {
public:
    virtual ~WsClient() = default;
    virtual Result<WsConnection> open(const std::string& url, const WsOptions& options,
                                      std::function<void()> wake) = 0;
};

// The platform's client (Boost.Beast on Linux, WinHTTP on Windows).
std::shared_ptr<WsClient> make_platform_ws_client();

}  // namespace orlune::session
