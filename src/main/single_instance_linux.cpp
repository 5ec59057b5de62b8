#include "single_instance.h"

#include <unistd.h>

namespace orlune::single_instance {

Guard& Guard::operator=(Guard&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(handle_);
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

Guard::~Guard() {
    if (handle_ >= 0) ::close(handle_);
}

// First version: every copy may run.
std::optional<Guard> claim() { return Guard{}; }

}  // namespace orlune::single_instance
