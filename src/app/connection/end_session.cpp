#include "app/client_app.h"

namespace orlune {

// Wipes what belongs to one connection; the theme, the book, the alarms, the
// history, the review list and the refusal notice outlive it.
void ClientApp::end_session() {
    speak_before_session_ends();
    connection.reset();
    map = MapData{};
    in_game = false;
    welcome_focused = false;
    world_facts.reset();
    news.clear();
    news_offset = 0;
    news_total = 0;
    news_page_asked = false;
    news_page_arrived = false;
    journal.clear();
    journal_bytes = 0;
    speech_queue.clear();
    missed_while_away = 0;
    prompt.clear();
    exped_text.clear();
    bless_text.clear();
    curs_text.clear();
    inter_text.clear();
    who_text.clear();
    group_text.clear();
    input.clear();
    history_pos.reset();
    history_stash.clear();
    mask = false;
}

}  // namespace orlune
