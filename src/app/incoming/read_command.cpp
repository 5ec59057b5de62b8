/*
 * Splits command handling into two calls. read_command parses a &CMD payload with list caps, cuts
 * the result to its bounds and packs it, or the error, into a session::ReadCommand. take_command
 * later logs a failure or applies the command. The cuts found while reading travel with the result
 * and are logged only in take_command, through note_bounds.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/client_app.h"
#include "app/model/command_bounds.h"
#include "common/log.h"
#include "common/text_excerpt.h"
#include "protocol/cmd_reader.h"
#include "protocol/json_string_cut.h"

namespace orlune {

session::ReadCommand ClientApp::read_command(std::string_view json, const std::function<bool()>& stop) {
    std::optional<std::string> shortened;
    if (json.size() > kCommandStringBytes) shortened = proto::cut_long_json_strings(json, kCommandStringBytes);
    if (shortened) json = *shortened;
    // The lists are stored only as far as their bounds keep them: a list
    // of a million entries or rooms never becomes a million values.
    const proto::ListCaps caps{kListBytes, std::max(kListBytes, kAnimBytes), kMapRooms};
    auto command = proto::read_cmd_msg(json, stop, caps);
    session::ReadCommand read;
    if (!command) {
        read.error = command.error();
        // A stopped read keeps no excerpt, since take_command drops it without logging.
        if (read.error != proto::kReadingStopped) read.excerpt = log_excerpt(json);
        return read;
    }
    // The cuts are only recorded here; note_bounds runs when take_command applies the command.
    read.cuts = cut_to_bounds(*command);
    read.command = std::move(*command);
    return read;
}

void ClientApp::take_command(session::ReadCommand read, double now) {
    if (!read.command) {
        if (read.error == proto::kReadingStopped) return;
        log_error("&CMD illisible : {} — {}", log_excerpt(read.error), read.excerpt);
        return;
    }
    note_bounds(read.cuts);
    apply_bounded_cmd(std::move(*read.command), now);
}

}  // namespace orlune
