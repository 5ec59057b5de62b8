#pragma once
// Speaks through NVDA, else JAWS, else the live region of the window.
#include <string>

namespace orlune {

class NativeSpeech {
public:
    virtual ~NativeSpeech() = default;
};

}  // namespace orlune
