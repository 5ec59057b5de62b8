#pragma once
// Only one client should talk to the player's screen reader at a time.
#include <functional>
#include <optional>

namespace orlune::single_instance {

// Held for the whole run; releasing it lets the next copy start unasked.
class Guard {
public:
    Guard() = default;
    explicit Guard(int handle) : handle_(handle) {}
    Guard(Guard&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
    Guard& operator=(Guard&& other) noexcept;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard();

private:
    int handle_ = -1;
};

// A guard when this process may go on; nothing when it must end quietly.
#ifdef _WIN32
// Another copy running, the system's own message box asks, before any
// window opens; screen readers read it.
std::optional<Guard> claim();
#else
// Another copy running, `ask` asks (true opens this one anyway). The
// desktop's message boxes are not all read by a screen reader: the client
// asks in its own window, through its accessibility tree.
std::optional<Guard> claim(const std::function<bool()>& ask);
#endif

}  // namespace orlune::single_instance
