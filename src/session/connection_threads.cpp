/*
 * Counts live connection threads in one shared record under a mutex: each mark adds one while it
 * lives and notifies waiters when it ends, so exit can wait a bounded time for zero.
 */
#include "session/connection_threads.h"

#include <condition_variable>
#include <mutex>

namespace orlune::session {
namespace {

struct Count {
    std::mutex mutex;
    std::condition_variable changed;
    int live = 0;
};

// Never destroyed: a thread may still end while the process exits.
Count& count() {
    static Count* c = new Count;
    return *c;
}

}  // namespace

ConnectionThreadMark::ConnectionThreadMark() {
    std::lock_guard lock(count().mutex);
    ++count().live;
}

ConnectionThreadMark::~ConnectionThreadMark() {
    Count& c = count();
    std::lock_guard lock(c.mutex);
    --c.live;
    c.changed.notify_all();
}

bool wait_for_connection_threads(std::chrono::milliseconds limit) {
    Count& c = count();
    std::unique_lock lock(c.mutex);
    // True at once when none are live; false if some still run when the limit passes.
    return c.changed.wait_for(lock, limit, [&] { return c.live == 0; });
}

}  // namespace orlune::session
