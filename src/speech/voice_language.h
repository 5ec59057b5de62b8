#pragma once
#include <string_view>

namespace orlune {

// A SAPI "Language" attribute: hexadecimal language ids separated by ";".
// True when one of them is French (primary language 0x00C in its low 10 bits).
bool sapi_language_is_french(std::string_view language);

// A Speech Dispatcher language code ("fr", "fr-BE", ...).
bool speechd_language_is_french(std::string_view language);

}  // namespace orlune
