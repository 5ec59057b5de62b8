/*
 * Finds the per-user data folder under APPDATA on Windows.
 */
#include "common/user_data_dir.h"

#include <cstdlib>

namespace orlune {

std::optional<std::filesystem::path> user_data_dir() {
    // Reading the variable as wide characters keeps non-ASCII profile paths intact.
    const wchar_t* appdata = _wgetenv(L"APPDATA");
    if (appdata == nullptr || appdata[0] == L'\0') {
        return std::nullopt;
    }
    return std::filesystem::path(appdata) / L"Orlune";
}

}  // namespace orlune
