/*
 * Replaces a file on Linux through a uniquely named temporary file beside it: the data is written
 * and flushed there, renamed over the target, then the folder is flushed. Each failure removes the
 * temporary file and returns a message ending in the system's error text.
 */
#include "app/store/atomic_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace orlune {
namespace {

// Reads errno when called, so each failure builds its result before any close or unlink that could
// change errno.
Result<bool> fail(const std::string& what) { return Result<bool>::fail(what + " : " + std::strerror(errno)); }

// Loops until every byte is written, since write may take fewer than asked; a signal interruption
// is retried, any other error gives false.
bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

Result<bool> write_file_atomically(const std::filesystem::path& file, std::string_view contents) {
    const auto dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    // A fresh name each time (created exclusively, mode 0600): two writers
    // never share a temporary file and nothing planted there is reused.
    std::string temp = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    // mkostemp replaces the six X's inside temp with a unique suffix, so temp afterwards names the
    // file actually created.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail("fichier temporaire impossible à créer dans " + dir.string());

    if (!write_all(fd, contents) || ::fsync(fd) != 0) {
        const auto failed = fail("écriture de " + temp + " impossible");
        ::close(fd);
        ::unlink(temp.c_str());
        return failed;
    }
    if (::close(fd) != 0) {
        const auto failed = fail("écriture de " + temp + " impossible");
        ::unlink(temp.c_str());
        return failed;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const auto failed = fail("remplacement de " + file.string() + " impossible");
        ::unlink(temp.c_str());
        return failed;
    }
    // The rename itself reaches the disk only with the folder.
    if (const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
    return Result<bool>::ok(true);
}

}  // namespace orlune
