/*
 * Windows backing for FileHandle: it wraps a HANDLE from CreateFileW, which close() releases once
 * and move passes on. open_regular admits only disk files. read_at gives an absolute offset
 * through OVERLAPPED on each call instead of seeking.
 */
#include "sound/file_handle.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <system_error>
#include <utility>

namespace orlune::sound {

namespace {

std::string last_error_text() {
    return std::error_code(static_cast<int>(GetLastError()), std::system_category()).message();
}

}  // namespace

FileHandle::~FileHandle() { close(); }

FileHandle::FileHandle(FileHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

void FileHandle::close() {
    if (handle_ != nullptr) {
        CloseHandle(static_cast<HANDLE>(handle_));
        handle_ = nullptr;
    }
}

Result<FileHandle> FileHandle::open_regular(const std::filesystem::path& path) {
    // Sharing read and delete lets other programs read or remove the sound file while it is open
    // here.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return Result<FileHandle>::fail(last_error_text());
    }
    FileHandle handle;
    // Owned from here, so the destructor closes it if the type check fails.
    handle.handle_ = h;
    // Pipes, consoles and character devices are refused with the text of ERROR_INVALID_FUNCTION.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        return Result<FileHandle>::fail(
            std::error_code(ERROR_INVALID_FUNCTION, std::system_category()).message());
    }
    return Result<FileHandle>::ok(std::move(handle));
}

std::int64_t FileHandle::size() const {
    LARGE_INTEGER size{};
    if (handle_ == nullptr || !GetFileSizeEx(static_cast<HANDLE>(handle_), &size)) {
        // Returns 0 for a closed handle or a failed size query.
        return 0;
    }
    return size.QuadPart;
}

std::int64_t FileHandle::read_at(std::int64_t offset, void* out, std::size_t n) {
    OVERLAPPED at{};
    // The 64-bit offset is split into two 32-bit halves: offset 0x100000010 gives Offset 0x10 and
    // OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD got = 0;
    // One call reads at most 1 GiB, so a larger n cannot overflow the DWORD; the caller sees a
    // short count and reads again.
    const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    if (!ReadFile(static_cast<HANDLE>(handle_), out, want, &got, &at)) {
        // Reading past the end reports ERROR_HANDLE_EOF, returned as 0 like a POSIX end of file;
        // any other failure gives -1.
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return got;
}

}  // namespace orlune::sound
