#include <cstddef>
#include <span>
#include <utility>

#include "app/client_app.h"
#include "common/log.h"
#include "protocol/zstd_batch.h"

namespace orlune {

void ClientApp::drain_network(double now) {
    if (connection) connection->receiver->drain(pending_events);
    if (!connection && !connect_started) {
        connect_started = true;
        connect(now);
    }

    std::vector<session::WsEvent> events;
    events.swap(pending_events);
    for (auto& event : events) {
        // Whatever followed an error or a close belongs to the dropped connection.
        if (!connection) break;
        switch (event.kind) {
            case session::WsEvent::Kind::Opened: {
                conn_state = ConnState::Online;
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
                process_text(std::move(event.data), now);
                break;
            case session::WsEvent::Kind::Binary: {
                const auto bytes = std::as_bytes(std::span(event.data.data(), event.data.size()));
                auto batch = proto::decode_zstd_batch(bytes);
                if (!batch) {
                    spdlog::error("trame zstd illisible : {}", batch.error());
                    break;
                }
                for (auto& message : *batch) process_text(std::move(message), now);
                break;
            }
            case session::WsEvent::Kind::Other:
                break;
            case session::WsEvent::Kind::Error:
                go_offline("erreur socket : " + event.data, now);
                break;
            case session::WsEvent::Kind::Closed:
                go_offline("fermeture reçue", now);
                break;
        }
    }
}

}  // namespace orlune
