/*
 * Appends bytes at the end of a file on Windows, reporting how many reached it and the code of the
 * first failure.
 */
#include "app/store/append_file.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace orlune {

AppendOutcome append_to_file(const std::filesystem::path& file, std::string_view data) {
    AppendOutcome out;
    // OPEN_ALWAYS creates a missing file; the sharing flags let other processes read, write or
    // delete it meanwhile.
    HANDLE h = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        out.error = file.string() + " : erreur " + std::to_string(GetLastError());
        return out;
    }
    while (out.written < data.size()) {
        // WriteFile takes a DWORD count, so large data goes in pieces of at most 1 GiB (1u << 30
        // bytes).
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - out.written, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(h, data.data() + out.written, chunk, &n, nullptr)) {
            out.error = file.string() + " : erreur " + std::to_string(GetLastError());
            break;
        }
        out.written += n;
    }
    CloseHandle(h);
    return out;
}

}  // namespace orlune
