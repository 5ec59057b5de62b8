/*
 * Appends bytes at the end of a file with POSIX calls, reporting how many were written and the
 * first error met.
 */
#include "app/store/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orlune {

AppendOutcome append_to_file(const std::filesystem::path& file, std::string_view data) {
    AppendOutcome out;
    // O_APPEND puts each write at the current end; 0600 applies only when the file is created.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        out.error = file.string() + " : " + std::strerror(errno);
        return out;
    }
    while (out.written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + out.written, data.size() - out.written);
        if (n < 0) {
            // A write cut short by a signal is retried, and a short write loops on from where it
            // stopped.
            if (errno == EINTR) continue;
            out.error = file.string() + " : " + std::strerror(errno);
            break;
        }
        out.written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && out.error.empty() && errno != EINTR) {
        out.error = file.string() + " : " + std::strerror(errno);
    }
    return out;
}

}  // namespace orlune
