#pragma once
// Alt+1 … Alt+0: the last press, so a second one soon after copies the line.
#include <optional>
#include <string>

namespace orlune {

struct QuickRecall {
    int slot = 0;  // 1 … 10, 0 before any press
    double time = 0.0;
    std::string line;  // what that press said
};

}  // namespace orlune
