#pragma once
// The start of a text that may be any length: what a log line quotes of the
// server's text, and what a view shows of a text it could never show whole.
#include <cstddef>
#include <string>
#include <string_view>

namespace orlune {

// At most `max_bytes` of the text, never cutting a character in two.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

// Text from outside (the server, a file) as a log line quotes it: at most
// `limit` bytes, followed by how much was left out.
inline constexpr std::size_t kLogExcerpt = 4096;
std::string log_excerpt(std::string_view text, std::size_t limit = kLogExcerpt);

}  // namespace orlune
