/*
 * Walks the command history with Up and Down. The unsent line is saved on the first Up and
 * restored when Down moves past the newest entry.
 */
#include "app/client_app.h"

namespace orlune {

void ClientApp::on_history_keys(bool up, bool down) {
    if (history.empty() || (!up && !down)) return;
    if (up) {
        if (!history_pos) {
            history_stash = input;
            history_pos = history.size() - 1;
        } else if (*history_pos > 0) {
            --*history_pos;
        }
    } else {
        if (!history_pos) return;
        if (*history_pos + 1 >= history.size()) {
            history_pos.reset();
            input = std::move(history_stash);
            history_stash.clear();
            input_caret_to_end = true;
            return;
        }
        ++*history_pos;
    }
    input = history[*history_pos];
    input_caret_to_end = true;
}

}  // namespace orlune
