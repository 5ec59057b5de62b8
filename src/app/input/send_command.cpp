#include <string>

#include "app/client_app.h"
#include "app/store/transcript_writer.h"
#include "common/text.h"

namespace orlune {

void ClientApp::record_command(const std::string& text) {
    history_pos.reset();
    history_stash.clear();
    const std::string recorded(trim(text));
    // "!" commands and repeats stay out of the history.
    if (recorded.empty() || recorded.starts_with("!")) return;
    if (!history.empty() && history.back() == recorded) return;
    history.push_back(recorded);
    if (history.size() > kHistoryLimit) history.erase(history.begin());
}

bool ClientApp::send_command(const std::string& text, ScreenMode mode) {
    // Never while masked: a password must not enter the history.
    if (mode == ScreenMode::Full && !mask) record_command(text);
    if (equals_ascii_nocase(trim(text), "/unlog")) return true;
    if (system_voice_active()) cancel_system_voice();
    review_pos = review_lines.size();
    if (connection) {
        connection->sender->send_text(text);
        // A password never reaches the disk.
        if (transcript && !mask) transcript->sent(text);
    }
    return false;
}

}  // namespace orlune
