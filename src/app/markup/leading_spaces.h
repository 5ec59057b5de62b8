#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace orlune {

// Counts the spaces (U+0020 only) of the leading part of a marked-up text,
// where spaces may interleave with complete opening markers ("&CLR[" up to
// the next "]"). Returns the count and the text without those spaces, the
// markers met among them kept in order.
std::pair<std::size_t, std::string> split_leading_spaces(std::string_view text);

}  // namespace orlune
