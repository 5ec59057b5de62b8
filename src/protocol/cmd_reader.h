#pragma once
// Reading a server command from the JSON text that follows "&CMD".
#include <functional>
#include <optional>
#include <string_view>

#include "common/result.h"
#include "protocol/messages.h"

namespace orlune::proto {

// The command, or the JSON reader's own error text. Unknown keys are ignored.
// `stop`, asked now and then while a large command is read, ends the reading
// with kReadingStopped; what was read so far is freed on a thread of its own.
inline constexpr std::string_view kReadingStopped = "lecture arrêtée";
Result<CmdMsg> read_cmd_msg(std::string_view json, const std::function<bool()>& stop = {});

// The command's name when "op" is its first key, found without reading the
// rest; nothing otherwise (the command must then be read to know it).
std::optional<std::string_view> leading_op(std::string_view json);

}  // namespace orlune::proto
