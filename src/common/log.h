#pragma once
// Diagnostic log: spdlog to standard error; level from ORLUNE_LOG
// (error, warn, info, debug, trace; default warn). The player never sees it.
#include <spdlog/spdlog.h>

namespace orlune {

// Installs the logger; safe to call more than once.
void init_logging();

}  // namespace orlune
