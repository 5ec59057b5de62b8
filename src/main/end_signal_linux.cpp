#include "end_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "app/shell/end_watch.h"
#include "common/log.h"

namespace orlune {
namespace {

int signal_pipe_write = -1;

// Only what is safe inside a signal handler: one byte down a pipe.
void on_end_signal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe_write, &byte, 1);
    errno = saved;
}

}  // namespace

void watch_end_signals(EndWatch& watch, std::function<void()> wake) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        log_warn("signaux de fin non surveillés : pipe2 a échoué ({})", errno);
        return;
    }
    signal_pipe_write = fds[1];
    // A handler rather than a blocked signal: programs started from here
    // (the speech daemon) must not inherit a blocked SIGTERM.
    struct sigaction action{};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    std::thread([read_end = fds[0], &watch, wake = std::move(wake)] {
        char byte = 0;
        for (;;) {
            const ssize_t n = ::read(read_end, &byte, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            watch.ask();
            if (wake) wake();
        }
    }).detach();
}

}  // namespace orlune
