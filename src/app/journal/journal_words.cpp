/*
 * Decides which characters count as word characters, and from that where a word starts, where one
 * Ctrl+arrow jump lands and how a row splits into word lengths. ASCII letters, digits and "_" are
 * tested directly; every other code point is matched as UTF-8 against a Unicode letter-or-number
 * regular expression.
 */
#include "app/journal/journal_words.h"

#include <algorithm>

#include <re2/re2.h>

#include "common/text.h"

namespace orlune {

bool is_journal_word_char(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    // Surrogates and values past U+10FFFF are refused before they reach the UTF-8 encoder and the
    // regex.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    static const RE2 word(R"([\pL\pN])");
    std::string utf8;
    append_utf8(utf8, c);
    return RE2::FullMatch(utf8, word);
}

bool is_journal_word_start(std::u32string_view text, std::size_t i) {
    if (i == 0) return true;
    // A line feed before i makes i a word start even when i is a space, so jumps stop at each
    // line's start.
    if (text[i - 1] == U'\n') return true;
    return is_journal_word_char(text[i]) && !is_journal_word_char(text[i - 1]);
}

std::size_t journal_word_jump(std::u32string_view text, std::size_t c, bool forward) {
    const std::size_t length = text.size();
    c = std::min(c, length);
    if (forward) {
        for (std::size_t i = c + 1; i < length; ++i) {
            if (is_journal_word_start(text, i)) return i;
        }
        return length;
    }
    // The search begins at c - 1, so the caret moves even from a word start; from 0 it stays at 0.
    for (std::size_t i = c; i-- > 0;) {
        if (is_journal_word_start(text, i)) return i;
    }
    return 0;
}

std::vector<std::uint8_t> journal_word_lengths(std::u32string_view row) {
    std::vector<std::uint8_t> lengths;
    auto push = [&](std::size_t n) {
        while (n > 255) {
            lengths.push_back(255);
            n -= 255;
        }
        if (n > 0) lengths.push_back(static_cast<std::uint8_t>(n));
    };
    if (row.size() < 2) {
        push(row.size());
        return lengths;
    }
    std::size_t start = 0;
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (is_journal_word_char(row[i]) && !is_journal_word_char(row[i - 1])) {
            push(i - start);
            start = i;
        }
    }
    push(row.size() - start);
    return lengths;
}

}  // namespace orlune
