#pragma once
// The byte bounds of state_bounds.h applied to a command as it arrives,
// before anything keeps it. Touches nothing else, so it runs on any thread.
#include <cstdint>

#include "app/model/state_bounds.h"
#include "protocol/messages.h"

namespace orlune {

// The kinds of bound met, one bit per StateBound.
using BoundsMet = std::uint32_t;

constexpr BoundsMet bound_bit(StateBound kind) { return 1u << static_cast<unsigned>(kind); }

// Cuts the command's texts and lists to their bounds, each with the mark.
BoundsMet cut_to_bounds(proto::CmdMsg& command);

}  // namespace orlune
