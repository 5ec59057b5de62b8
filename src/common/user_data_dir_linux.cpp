#include "common/user_data_dir.h"

#include <cstdlib>

namespace orlune {

std::optional<std::filesystem::path> user_data_dir() {
    // Relative values are invalid for XDG variables and are ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / "Orlune";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "Orlune";
    }
    return std::nullopt;
}

}  // namespace orlune
