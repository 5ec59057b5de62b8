/*
 * Enters the game when the connection is online; otherwise marks that a retry was asked for and
 * reconnects at once.
 */
#include "app/client_app.h"

namespace orlune {

void ClientApp::welcome_activate(double now) {
    if (conn_state == ConnState::Online) {
        in_game = true;
        return;
    }
    retry_asked = true;
    reconnect_now(now);
}

}  // namespace orlune
