#pragma once
// Alarms outlive a session: a server that keeps raising them must not make
// the list grow for ever. The newest are kept.
#include <cstddef>

namespace orlune {

inline constexpr std::size_t kAlarmLimit = 100;

}  // namespace orlune
