#pragma once
// The threads of dropped connections finish on their own, so the GUI never
// waits for one. At exit the process gives them a short time to close their
// sockets before the libraries they use are torn down.
#include <chrono>

namespace orlune::session {

// Counts one connection thread for as long as it lives.
class ConnectionThreadMark {
public:
    ConnectionThreadMark();
    ~ConnectionThreadMark();
    ConnectionThreadMark(const ConnectionThreadMark&) = delete;
    ConnectionThreadMark& operator=(const ConnectionThreadMark&) = delete;
};

// Waits at most `limit` for every connection thread to end; true when none is left.
bool wait_for_connection_threads(std::chrono::milliseconds limit);

}  // namespace orlune::session
