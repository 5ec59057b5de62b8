#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace orlune {

// A server completion being cycled in the input line.
struct Completion {
    std::string prefix;
    std::string typed_tail;
    std::vector<std::string> candidates;  // never empty
    std::string applied_line;
    std::size_t index = 0;
};

}  // namespace orlune
