#pragma once
// Finding a line in the journal window: case and accents do not count, so
// "epee" finds "Épée".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orlune {

// Lower case without accents; "œ" and "æ" become two letters and the
// typographic apostrophe the plain one.
std::u32string fold_for_search(std::string_view text);
bool line_matches(std::string_view line, std::string_view query);

// The next matching line from `from` (not counting it), towards older lines
// (lower indices) or newer ones, going round at the end; `from` itself when
// it is the only match. Nothing for an empty query or no match at all. A
// `from` past the end starts from the end.
std::optional<std::size_t> find_line(const std::vector<std::string>& lines, std::string_view query,
                                     std::size_t from, bool older);

}  // namespace orlune
