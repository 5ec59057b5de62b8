#include "app/client_app.h"
#include "app/welcome/welcome_texts.h"

namespace orlune {

void ClientApp::mirror_welcome() {
    // Only the newest game text may wait for the player entering the game.
    if (speech_queue.size() > 1) speech_queue.erase(speech_queue.begin(), speech_queue.end() - 1);
    if (conn_state == ConnState::Connecting || announced_state == conn_state) return;
    const std::string status = welcome_spoken_status(conn_state, refused_notice);
    status_announcement = announced_state ? status : "Bienvenue dans Orlune. " + status;
    announced_state = conn_state;
}

}  // namespace orlune
