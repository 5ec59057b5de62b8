#pragma once
// Small text helpers shared by every area. Texts are UTF-8 in std::string.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orlune {

// Unicode white space trimmed at both ends (as the server's texts need).
std::string_view trim(std::string_view text);

// Lines split at line feeds; a carriage return ending a line is removed and a
// final line feed does not start an extra empty line. "" gives no line.
std::vector<std::string_view> split_lines(std::string_view text);

// Texts joined with a separator.
std::string join(const std::vector<std::string>& parts, std::string_view sep);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// The scalar value starting at byte i (i < s.size()) and its length in
// bytes; a bad byte reads as U+FFFD of length 1.
std::size_t decode_utf8_at(std::string_view s, std::size_t i, char32_t& out);

// Unicode scalar values of a UTF-8 text (invalid bytes read as U+FFFD).
std::u32string to_u32(std::string_view text);
std::string to_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t c);

// Number of Unicode scalar values.
std::size_t char_count(std::string_view text);

// The first n characters (the whole text when it is shorter), and the rest.
std::string_view first_chars(std::string_view text, std::size_t n);
std::string_view chars_from(std::string_view text, std::size_t n);

// ASCII-case-insensitive equality.
bool equals_ascii_nocase(std::string_view a, std::string_view b);

// Lower case for the Latin letters French uses (ASCII, Latin-1, Latin
// Extended-A: "Été" gives "été", "ŒUVRE" gives "œuvre"); others unchanged.
std::string to_lower_latin(std::string_view text);

}  // namespace orlune
