#include <memory>
#include <string_view>

#include "app/client_app.h"
#include "app/connection/connection_timing.h"
#include "app/shell/window_shell.h"
#include "common/log.h"
#include "common/text_excerpt.h"

namespace orlune {

void ClientApp::connect(double now) {
    pending_events.clear();
    // Called on the connection's thread: it may only ask for a repaint.
    std::weak_ptr<WindowShell> shell = platform.shell;
    auto wake = [shell] {
        if (auto s = shell.lock()) s->request_repaint();
    };
    session::WsOptions options;
    // A large command is read and bounded as it arrives, so a frame only
    // applies it.
    options.read_command = [](std::string_view json) { return read_command(json); };
    auto opened = platform.ws ? platform.ws->open(server_url, options, std::move(wake))
                              : Result<session::WsConnection>::fail("aucun client WebSocket");
    if (opened) {
        connection = std::move(*opened);
        conn_state = ConnState::Connecting;
        connect_deadline = now + 6.0;
        // A server that never answers sends nothing that wakes the window:
        // the timers' own frame must come to check the deadline.
        if (platform.shell) platform.shell->request_repaint_after(kTimerRepaint);
        return;
    }
    log_error("Failed to connect to \"{}\": {}", log_excerpt(server_url), log_excerpt(opened.error()));
    go_offline("ouverture refusée : " + opened.error(), now);
}

void ClientApp::go_offline(const std::string& reason, double now) {
    log_warn("Retour à l'accueil ({}) à t={:.3f}", log_excerpt(reason), now);
    conn_state = ConnState::Offline;
    retry_at = now + retry_delay;
    end_session();
    // After a refusal the player decides when to try again.
    if (refused_notice) {
        retry_at.reset();
        return;
    }
    // Nothing else may wake the window before the retry is due: the timers
    // only run in a frame.
    if (platform.shell) platform.shell->request_repaint_after(kTimerRepaint);
}

void ClientApp::lose_connection(const std::string& reason, double now) {
    // Dropped soon after opening, the server is not serving: an attempt that
    // failed, and the waits grow as after any failed attempt.
    const bool settled = conn_state == ConnState::Online && now - online_since >= kSettledSession;
    if (!settled || refused_notice) {
        go_offline(reason, now);
        return;
    }
    log_warn("Retour à l'accueil ({}) à t={:.3f}", log_excerpt(reason), now);
    end_session();
    conn_state = ConnState::Connecting;
    connect_deadline.reset();
    retry_at.reset();
    connect(now);
}

void ClientApp::reconnect_now(double now) {
    retry_delay = 2.0;
    retry_at.reset();
    world_facts.reset();
    connection.reset();
    refused_notice.reset();
    connect(now);
}

void ClientApp::return_to_welcome(double now) {
    end_session();
    conn_state = ConnState::Connecting;
    connect_deadline.reset();
    retry_delay = 2.0;
    retry_at.reset();
    connect(now);
}

}  // namespace orlune
