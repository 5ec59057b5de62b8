#pragma once
// The welcome screen's fixed texts, handed in by the program at start-up.
#include <string_view>

namespace orlune {

struct WelcomeTexts {
    std::string_view introduction;
    std::string_view legal;
};

// Set once before the first frame.
void set_welcome_texts(WelcomeTexts texts);
const WelcomeTexts& welcome_texts();

}  // namespace orlune
