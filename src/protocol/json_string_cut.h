#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orlune::proto {

// Each string literal of a JSON text cut to at most `longest` bytes of its
// written form, between two characters and never inside an escape (a
// surrogate pair stays whole), so the text parses as before. nullopt when
// no literal is longer. The scan is a search for quotes: far cheaper than
// parsing a value only to cut it afterwards.
std::optional<std::string> cut_long_json_strings(std::string_view json, std::size_t longest);

}  // namespace orlune::proto
