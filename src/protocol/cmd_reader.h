#pragma once
// Reading a server command from the JSON text that follows "&CMD".
#include <string_view>

#include "common/result.h"
#include "protocol/messages.h"

namespace orlune::proto {

// The command, or the JSON reader's own error text. Unknown keys are ignored.
Result<CmdMsg> read_cmd_msg(std::string_view json);

}  // namespace orlune::proto
