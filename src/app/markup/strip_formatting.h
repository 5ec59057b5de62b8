#pragma once
#include <string>
#include <string_view>

namespace orlune {

// The text without its markers: every opening marker with its attribute list
// ("&CLR[" up to the next "]", across lines) and every "&ECL", paired or not.
// Everything else stays byte for byte.
std::string strip_formatting(std::string_view text);
// The same within the text's own storage, which a long text then needs no copy for.
void strip_formatting_in_place(std::string& text);
// False when strip_formatting would give the text back unchanged: it holds
// no marker, so its holders may share it as it is.
bool may_hold_formatting(std::string_view text);

}  // namespace orlune
