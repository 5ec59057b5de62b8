#pragma once
// The Linux single-instance rule. Every running copy holds a shared lock on
// one file; a copy that cannot lock it exclusively knows another one runs.
// The system drops a process's locks when it ends, however it ends.
#include <filesystem>
#include <functional>
#include <optional>

#include "main/single_instance.h"

namespace orlune::single_instance {

// Asked when another copy runs; true opens this one anyway.
using AskOpenAnyway = std::function<bool()>;

// The lock file: in `runtime_dir` ($XDG_RUNTIME_DIR) when it is an absolute
// folder, else in "orlune-<uid>" under `temp_dir`, made on the way and
// refused unless it is this user's own private folder. Nothing when there is
// no safe place for it.
std::optional<std::filesystem::path> lock_file_path(const char* runtime_dir,
                                                    const std::filesystem::path& temp_dir);

// The rule on a given lock file. A lock that cannot be set up at all gives
// an empty guard: the client then runs unguarded rather than not at all.
std::optional<Guard> claim_lock(const std::filesystem::path& lock_file, const AskOpenAnyway& ask);

}  // namespace orlune::single_instance
