#pragma once
#include <string>

namespace orlune {

// JAWS through its automation object.
class Jaws {
public:
    virtual ~Jaws() = default;
    // True when JAWS took the text.
    virtual bool say(const std::string& text, bool interrupt) = 0;
};

}  // namespace orlune
