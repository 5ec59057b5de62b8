#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <utility>
#include <variant>

#include "app/client_app.h"
#include "app/shell/window_shell.h"
#include "common/log.h"
#include "common/text_excerpt.h"
#include "protocol/cmd_reader.h"
#include "protocol/zstd_batch.h"

namespace orlune {

namespace {

// What one frame handles at most before the window is drawn; the rest waits
// for the next frame, asked for at once, so typing, speech and drawing stay
// live through a flood. One message is never split.
constexpr std::size_t kFrameBytes = 4u * 1024u * 1024u;
constexpr auto kFrameTime = std::chrono::milliseconds(8);
// Behind a close, the rest of a backlog goes without a frame's time bound,
// but in shares of this much a frame: what a frame speaks is published whole
// in that frame (the screen reader's notices, the live region and its node
// in the tree), so the connection's whole queue in one frame would be held
// there several times over.
constexpr std::size_t kEndingFrameBytes = 16u * 1024u * 1024u;
// A message beyond this waits while the player types: laying out and
// speaking megabytes would hold each key of the line by as much, and keys
// come a frame each.
constexpr std::size_t kTypingMessageBytes = 256u * 1024u;
// Each message also costs its record, so empty ones are bounded too.
constexpr std::size_t kMessageWeight = 64;

bool ends_with_end(const std::vector<session::WsEvent>& events) {
    return !events.empty() && (events.back().kind == session::WsEvent::Kind::Closed ||
                               events.back().kind == session::WsEvent::Kind::Error);
}

// The session ends with it, and the map with the session: a map still
// waiting for its turn would only be read to be wiped.
bool wiped_at_the_end(std::string_view message) {
    return message.starts_with("&CMD") && proto::leading_op(message.substr(4)) == std::string_view("map");
}

}  // namespace

void ClientApp::drain_network(double now, bool typing) {
    // Events leave the connection's queue a frame's share at a time, once
    // the ones taken before are handled; until then the queue fills and
    // holds the reading back.
    if (connection && pending_events.empty() && !pending_batch) {
        connection->receiver->drain_up_to(pending_events, kFrameBytes);
    }
    if (!connection && !connect_started) {
        connect_started = true;
        connect(now);
    }
    // A close or an error behind a backlog is seen now: the rest of the
    // backlog is handled without the frame's time bound, each text as ever
    // (journal, speech, transcript), and what the end wipes is not read, so
    // the client is back at the server within a few frames rather than
    // after a frame for each of the messages.
    const bool ending = connection && (ends_with_end(pending_events) || connection->receiver->end_waiting());

    const auto start = std::chrono::steady_clock::now();
    std::size_t handled = 0;
    // A close asked for meanwhile ends the frame's share at once.
    auto in_budget = [&] {
        if (platform.shell && platform.shell->close_asked()) return false;
        if (ending) return handled < kEndingFrameBytes;
        return handled < kFrameBytes && std::chrono::steady_clock::now() - start < kFrameTime;
    };
    // Without a frame's time bound, what waits to be spoken is handed on as
    // a frame would every few MiB, so a backlog of millions of small texts
    // does not pile up in the queue first.
    std::size_t next_hand_on = kFrameBytes;
    auto handle = [&](std::string message, double when) {
        handled += kMessageWeight;
        // Not read, so it costs its record only.
        if (ending && wiped_at_the_end(message)) {
            ++texts_received;
            return;
        }
        handled += message.size();
        process_text(std::move(message), when);
        if (ending && in_game && handled >= next_hand_on) {
            next_hand_on = handled + kFrameBytes;
            speak_queued_text(focus_watch && focus_watch->away);
        }
    };
    // A batch may hold millions of messages: it is shared between frames
    // like the events, and goes before the events that came after it.
    auto handle_batch = [&] {
        while (connection && pending_batch && !pending_batch->done() && in_budget()) {
            const auto message = pending_batch->next();
            handle(std::string(*message), pending_batch_time);
        }
        if (pending_batch && pending_batch->done()) pending_batch.reset();
    };
    handle_batch();
    std::size_t next = 0;
    // Whatever follows an error or a close belongs to the dropped connection.
    std::optional<std::string> lost;
    while (connection && !lost && !pending_batch && in_budget()) {
        if (next == pending_events.size()) {
            // Behind a close the next share is taken at once.
            if (!ending) break;
            pending_events.clear();
            next = 0;
            connection->receiver->drain_up_to(pending_events, kFrameBytes);
            if (pending_events.empty()) break;
        }
        if (typing && !ending && pending_events[next].data.size() > kTypingMessageBytes) break;
        auto& event = pending_events[next++];
        if (event.kind != session::WsEvent::Kind::Text) handled += event.data.size() + kMessageWeight;
        switch (event.kind) {
            case session::WsEvent::Kind::Opened: {
                conn_state = ConnState::Online;
                online_since = now;
                retry_delay = 2.0;
                retry_at.reset();
                connect_deadline.reset();
                send_request(proto::Hello{});
                sent_layout.reset();
                sent_voices.reset();
                last_local_sounds.reset();
                local_sounds_dirty = true;
                sent_clock.reset();
                if (recover_token) {
                    auto token = std::move(*recover_token);
                    recover_token.reset();
                    send_request(proto::Recover{std::move(token)});
                    in_game = true;
                }
                break;
            }
            case session::WsEvent::Kind::Text:
                handle(std::move(event.data), now);
                break;
            case session::WsEvent::Kind::Command:
                // Read where it arrived: only applied here.
                ++texts_received;
                if (ending && event.command->command && std::holds_alternative<proto::Map>(*event.command->command)) break;
                take_command(std::move(*event.command), now);
                break;
            case session::WsEvent::Kind::Binary: {
                const auto bytes = std::as_bytes(std::span(event.data.data(), event.data.size()));
                auto batch = proto::read_zstd_batch(bytes);
                if (!batch) {
                    log_error("trame zstd illisible : {}", log_excerpt(batch.error()));
                    break;
                }
                pending_batch = std::move(*batch);
                pending_batch_time = now;
                handle_batch();
                break;
            }
            case session::WsEvent::Kind::Other:
                break;
            case session::WsEvent::Kind::Error:
                lost = "erreur socket : " + event.data;
                break;
            case session::WsEvent::Kind::Closed:
                lost = "fermeture reçue";
                break;
        }
    }
    if (!connection || lost) {
        pending_events.clear();
        pending_batch.reset();
        if (lost) lose_connection(*lost, now);
        return;
    }
    pending_events.erase(pending_events.begin(), pending_events.begin() + static_cast<std::ptrdiff_t>(next));
    // What arrived while older events were worked through woke a frame that
    // did not look at the connection: look now, or it waits for the next
    // message, which may never come.
    if (pending_events.empty() && !pending_batch) connection->receiver->drain_up_to(pending_events, kFrameBytes);
    if ((!pending_events.empty() || pending_batch) && platform.shell) platform.shell->request_repaint();
}

}  // namespace orlune
