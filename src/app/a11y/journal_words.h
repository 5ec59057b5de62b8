#pragma once
// The journal window's idea of a word, shared by the Ctrl+arrow jumps and the
// word lengths handed to the screen reader, so both stop at the same places.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orlune {

// Code points from U+0080 on, looked up in a table filled on first use.
bool is_journal_word_char_beyond_ascii(char32_t c);

// Alphabetic or numeric in the Unicode sense, or "_".
inline bool is_journal_word_char(char32_t c) {
    if (c >= 0x80) return is_journal_word_char_beyond_ascii(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
// Asked only for i < text.size().
bool is_journal_word_start(std::u32string_view text, std::size_t i);

// Where the caret lands from c (clamped to the text) on one word jump.
std::size_t journal_word_jump(std::u32string_view text, std::size_t c, bool forward);

// Word lengths of one laid-out row; a word longer than 255 characters is
// given as several lengths of at most 255.
std::vector<std::uint8_t> journal_word_lengths(std::u32string_view row);

// The same lengths, given one character at a time, for callers that decode
// a row as they go.
class JournalWordLengths {
public:
    void add(char32_t c) {
        const bool word = is_journal_word_char(c);
        if (count_ > 0 && word && !previous_word_) {
            push(count_ - start_);
            start_ = count_;
        }
        previous_word_ = word;
        ++count_;
    }
    std::vector<std::uint8_t> finish() &&;

private:
    void push(std::size_t n);

    std::vector<std::uint8_t> lengths_;
    std::size_t count_ = 0;
    std::size_t start_ = 0;
    bool previous_word_ = false;
};

}  // namespace orlune
