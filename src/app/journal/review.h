#pragma once
// Walking the review list one line at a time with Alt and the arrows.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orlune {

struct ReviewKeys {
    bool up = false;
    bool down = false;
    bool end = false;
    bool home = false;
};

struct ReviewStep {
    std::size_t pos = 0;
    std::string spoken;
};

// The new cursor and what to say; nothing when no key was pressed or the
// list is empty. Only the first key in the order up, down, end, home counts.
std::optional<ReviewStep> review_step(const std::vector<std::string>& lines, std::size_t pos, ReviewKeys keys);

}  // namespace orlune
