#pragma once
// Reading a server command from the JSON text that follows "&CMD".
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

#include "common/result.h"
#include "protocol/messages.h"

namespace orlune::proto {

// The command, or the JSON reader's own error text. Unknown keys are ignored.
// `stop`, asked now and then while a large command is read, ends the reading
// with kReadingStopped; what was read so far is freed on a thread of its own.
inline constexpr std::string_view kReadingStopped = "lecture arrêtée";

// How much of a command's long lists is worth storing, for a client that
// keeps no more of them: a list is stored until it goes over its cap (the
// item that takes it over is the last one stored, so the client's own bound
// still sees the list over it and marks the cut); the items after it are
// checked as they are read, never stored. An item past a cap that is not
// what its list holds has the command read again whole, so what is refused
// or accepted, and why, never depends on the caps.
struct ListCaps {
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::size_t entries_bytes = kNone;  // "entries": strings, counted with a line feed between them
    std::size_t lines_bytes = kNone;    // "lines": strings, counted end to end
    std::size_t rooms = kNone;          // "rooms": rooms
};

Result<CmdMsg> read_cmd_msg(std::string_view json, const std::function<bool()>& stop = {},
                            const ListCaps& caps = {});

// The command's name when "op" is its first key, found without reading the
// rest; nothing otherwise (the command must then be read to know it).
std::optional<std::string_view> leading_op(std::string_view json);

}  // namespace orlune::proto
