#include <iterator>
#include <utility>
#include <vector>

#include "app/client_app.h"
#include "app/welcome/welcome_texts.h"

namespace orlune {

void ClientApp::mirror_welcome() {
    // Only the newest game text may wait for the player entering the game;
    // the older ones are not spoken but stay reviewable.
    if (speech_queue.size() > 1) {
        const auto kept = speech_queue.end() - 1;
        std::vector<SpeechItem> dropped(std::make_move_iterator(speech_queue.begin()), std::make_move_iterator(kept));
        speech_queue.erase(speech_queue.begin(), kept);
        review_unspoken(std::move(dropped));
    }
    announce_news_page();
    if (conn_state == ConnState::Connecting) return;
    // An attempt the player asked for is answered even when nothing changed.
    if (announced_state == conn_state && !retry_asked) return;
    retry_asked = false;
    const std::string status = welcome_spoken_status(conn_state, refused_notice);
    status_announcement = announced_state ? status : "Bienvenue dans Orlune. " + status;
    announced_state = conn_state;
}

}  // namespace orlune
