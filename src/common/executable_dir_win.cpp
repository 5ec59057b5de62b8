/*
 * Finds the running program's folder from the module's path, doubling the buffer until the whole
 * path fits.
 */
#include "common/executable_dir.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <vector>

namespace orlune {

std::optional<std::filesystem::path> executable_dir() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            return std::nullopt;
        }
        // A result as long as the buffer means the path was cut short.
        if (n < buffer.size()) {
            const std::filesystem::path exe(std::wstring(buffer.data(), n));
            if (!exe.has_parent_path()) {
                return std::nullopt;
            }
            return exe.parent_path();
        }
        // Gives up at 32768 characters instead of doubling forever.
        if (buffer.size() >= 32768) {
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace orlune
