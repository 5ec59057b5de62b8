#pragma once
// The journal window's idea of a word, shared by the Ctrl+arrow jumps and the
// word lengths handed to the screen reader, so both stop at the same places.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orlune {

// Alphabetic or numeric in the Unicode sense, or "_".
bool is_journal_word_char(char32_t c);
// Asked only for i < text.size().
bool is_journal_word_start(std::u32string_view text, std::size_t i);

// Where the caret lands from c (clamped to the text) on one word jump.
std::size_t journal_word_jump(std::u32string_view text, std::size_t c, bool forward);

// Word lengths of one laid-out row; a word longer than 255 characters is
// given as several lengths of at most 255.
std::vector<std::uint8_t> journal_word_lengths(std::u32string_view row);

}  // namespace orlune
