/*
 * Handles one text message from the server. A message that starts with &CMD carries JSON: long
 * strings are shortened, the reader runs with a stop check tied to the shell's close request, and
 * a readable command goes to apply_cmd. Any other message loses an optional leading &INT, which
 * marks it as interrupting speech. It is then cut to the entry bound, matched against the sound
 * patterns and pushed to the journal.
 */
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/client_app.h"
#include "app/markup/strip_formatting.h"
#include "app/shell/window_shell.h"
#include "common/log.h"
#include "common/text_excerpt.h"
#include "protocol/cmd_reader.h"
#include "protocol/json_string_cut.h"
#include "sound/sound_player.h"

namespace orlune {

void ClientApp::process_text(std::string message, double now) {
    ++texts_received;
    const std::string_view view(message);
    if (view.starts_with("&CMD")) {
        std::string_view json = view.substr(4);
        std::optional<std::string> shortened;
        // Shortening is tried only for payloads over the string bound. When it happens, json views
        // the copy, which must live until reading ends.
        if (json.size() > kCommandStringBytes) shortened = proto::cut_long_json_strings(json, kCommandStringBytes);
        if (shortened) json = *shortened;
        auto command = proto::read_cmd_msg(json, [this] { return platform.shell && platform.shell->close_asked(); });
        // A read stopped because the window is closing is dropped without a log.
        if (!command && command.error() == proto::kReadingStopped) return;
        if (!command) {
            log_error("&CMD illisible : {} — {}", log_excerpt(command.error()), log_excerpt(json));
            return;
        }
        apply_cmd(std::move(*command), now);
        return;
    }

    const bool interrupt = view.starts_with("&INT");
    if (interrupt) message.erase(0, 4);
    // Cut before anything reads it: the sound patterns, the journal, speech.
    keep_within(message, kEntryTextBytes, StateBound::EntryText);
    if (sound_settings.enabled) {
        if (auto* player = usable_sound_player()) {
            // The sound patterns see the text with its formatting stripped.
            player->play_text(sound_settings, strip_formatting(message), now);
        }
    }
    push_entry_with_interrupt(TextEntry{std::move(message)}, interrupt);
}

}  // namespace orlune
