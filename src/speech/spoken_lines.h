#pragma once
#include <string_view>
#include <vector>

namespace orlune {

// The lines a system voice speaks one by one: split at line feeds, trimmed,
// blank ones left out.
std::vector<std::string_view> spoken_lines(std::string_view text);

}  // namespace orlune
