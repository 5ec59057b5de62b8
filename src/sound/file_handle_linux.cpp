/*
 * POSIX backing for FileHandle: it owns one descriptor, passes it on by move and closes it once.
 * open_regular opens without blocking and checks with fstat that the target is a regular file. It
 * then restores blocking mode before returning. Reads use pread, so no shared file offset is
 * involved.
 */
#include "sound/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace orlune::sound {

namespace {

std::string errno_text(int err) { return std::error_code(err, std::system_category()).message(); }

}  // namespace

FileHandle::~FileHandle() { close(); }

// The moved-from handle is left at -1, so its destructor closes nothing.
FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void FileHandle::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

Result<FileHandle> FileHandle::open_regular(const std::filesystem::path& path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return Result<FileHandle>::fail(errno_text(errno));
    }
    FileHandle handle;
    // Stored before the checks, so the descriptor is closed on every failing return below.
    handle.fd_ = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return Result<FileHandle>::fail(errno_text(errno));
    }
    if (S_ISDIR(st.st_mode)) {
        // Directories get the text for EISDIR; other non-regular files get the text for EINVAL.
        return Result<FileHandle>::fail(errno_text(EISDIR));
    }
    if (!S_ISREG(st.st_mode)) {
        return Result<FileHandle>::fail(errno_text(EINVAL));
    }
    // Blocking mode is restored for ordinary reads; if F_GETFL fails, the descriptor stays
    // non-blocking.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return Result<FileHandle>::ok(std::move(handle));
}

std::int64_t FileHandle::size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        // Returns 0 both for a closed handle and when fstat fails.
        return 0;
    }
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t FileHandle::read_at(std::int64_t offset, void* out, std::size_t n) {
    for (;;) {
        const ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
        // A read interrupted by a signal is retried. Other errors return -1 with errno set, and 0
        // means end of file.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return got;
    }
}

}  // namespace orlune::sound
