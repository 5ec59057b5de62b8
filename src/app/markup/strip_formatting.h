#pragma once
#include <string>
#include <string_view>

namespace orlune {

// The text without its markers: every opening marker with its attribute list
// ("&CLR[" up to the next "]", across lines) and every "&ECL", paired or not.
// Everything else stays byte for byte.
std::string strip_formatting(std::string_view text);

}  // namespace orlune
