#pragma once
// Unicode lower-casing that does not depend on the process locale, so a
// sound file gets the same name on every machine.
#include <string>
#include <string_view>

namespace orlune::sound {

// The lower-case form of one character (simple mapping).
char32_t lower_char(char32_t c);

// The lower-case form of a UTF-8 text (full mapping: 'İ' gives "i̇").
// Invalid bytes are kept as they are.
std::string lower_case(std::string_view text);

}  // namespace orlune::sound
