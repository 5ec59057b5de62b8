#pragma once
// A braille display, shown one line of text.
#include <string>

namespace orlune {

class BrailleOutput {
public:
    virtual ~BrailleOutput() = default;
    // Nothing happens when no display is connected.
    virtual void show(const std::string& line) = 0;
};

}  // namespace orlune
