#pragma once
// Only one client should talk to the player's screen reader at a time.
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
std::optional<Guard> claim();

}  // namespace orlune::single_instance
