#pragma once
// The folder that holds the running program.
#include <filesystem>
#include <optional>

namespace orlune {

// Nothing when the program's path cannot be found or has no parent.
std::optional<std::filesystem::path> executable_dir();

}  // namespace orlune
