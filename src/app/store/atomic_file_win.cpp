#include "app/store/atomic_file.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <system_error>

namespace orlune {
namespace {

Result<bool> fail(const std::string& what, DWORD code) {
    return Result<bool>::fail(what + " : " + std::system_category().message(static_cast<int>(code)));
}

}  // namespace

Result<bool> write_file_atomically(const std::filesystem::path& file, std::string_view contents) {
    // A fresh name each time, created exclusively: two writers never share it.
    static std::atomic<unsigned> counter{0};
    auto temp = file;
    temp += L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L".tmp";
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail("fichier temporaire impossible à créer", GetLastError());

    bool ok = true;
    while (ok && !contents.empty()) {
        const DWORD chunk = contents.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(contents.size());
        DWORD written = 0;
        ok = WriteFile(h, contents.data(), chunk, &written, nullptr) && written > 0;
        if (ok) contents.remove_prefix(written);
    }
    ok = ok && FlushFileBuffers(h);
    const DWORD write_error = GetLastError();
    CloseHandle(h);
    if (!ok) {
        DeleteFileW(temp.c_str());
        return fail("écriture du fichier temporaire impossible", write_error);
    }
    // A virus scanner, a backup tool or an editor may hold the file for a
    // moment; give it about a second before calling the save failed.
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return Result<bool>::ok(true);
        }
        error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) break;
        Sleep(50);
    }
    DeleteFileW(temp.c_str());
    return fail("remplacement du fichier impossible", error);
}

}  // namespace orlune
