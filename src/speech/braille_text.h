#pragma once
// Braille displays show one line: the texts sent to them are flattened.
#include <string>
#include <string_view>

namespace orlune {

// For NVDA: each line feed becomes a space.
std::string nvda_braille_text(std::string_view text);

// For JAWS: double quotes become apostrophes (the text ends up inside a
// quoted script argument), then line feeds become spaces.
std::string jaws_braille_text(std::string_view text);

// The JAWS script call that shows the text in braille.
std::string jaws_braille_call(std::string_view text);

}  // namespace orlune
