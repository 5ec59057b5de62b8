/*
 * Finds the running program's folder by reading the /proc/self/exe link and keeping its parent;
 * any failure gives nothing.
 */
#include "common/executable_dir.h"

#include <system_error>

namespace orlune {

std::optional<std::filesystem::path> executable_dir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) {
        return std::nullopt;
    }
    return exe.parent_path();
}

}  // namespace orlune
