#include <gtest/gtest.h>

#include "app/a11y/journal_words.h"

#include <string>

#include <re2/re2.h>

#include "common/text.h"

namespace orlune {
namespace {

TEST(JournalWords, WordCharacters) {
    for (char32_t c : {U'a', U'Z', U'7', U'_', U'é', U'Ç', U'ß', U'٣', U'ж'}) {
        EXPECT_TRUE(is_journal_word_char(c)) << static_cast<unsigned>(c);
    }
    for (char32_t c : {U' ', U',', U'-', U'\'', U'\n', U'…', U'’', U'🌙'}) {
        EXPECT_FALSE(is_journal_word_char(c)) << static_cast<unsigned>(c);
    }
}

TEST(JournalWords, WordCharactersAreUnicodeLettersAndDigitsAsRe2HasThem) {
    // Every code point, so a block boundary or a late block cannot slip.
    const RE2 word(R"([\pL\pN_])");
    std::string utf8;
    std::size_t words = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            EXPECT_FALSE(is_journal_word_char(c));
            continue;
        }
        utf8.clear();
        append_utf8(utf8, c);
        const bool expected = RE2::FullMatch(utf8, word);
        words += expected;
        ASSERT_EQ(is_journal_word_char(c), expected) << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_GT(words, 100000u);
    EXPECT_FALSE(is_journal_word_char(0x110000));
}

TEST(JournalWords, JumpsOverPunctuationToTheNextWord) {
    const std::u32string line = U"bonjour, le_monde";
    // From inside "bonjour" to the "l" of "le_monde": the comma and space
    // belong to the word before, the underscore joins the word.
    EXPECT_EQ(journal_word_jump(line, 3, true), 9u);
    EXPECT_EQ(journal_word_jump(line, 9, true), line.size());
    EXPECT_EQ(journal_word_jump(line, 12, false), 9u);  // to its own first character
    EXPECT_EQ(journal_word_jump(line, 9, false), 0u);
    EXPECT_EQ(journal_word_jump(line, 0, false), 0u);
    EXPECT_EQ(journal_word_jump(line, 500, false), 9u);  // caret beyond the end is clamped
}

TEST(JournalWords, LineFeedAlwaysStartsAWord) {
    const std::u32string text = U"fin.\n...suite";
    EXPECT_EQ(journal_word_jump(text, 0, true), 5u);  // the first "." after the line feed
    EXPECT_EQ(journal_word_jump(text, 5, true), 8u);
}

TEST(JournalWords, WordLengthsStopWhereTheJumpsStop) {
    EXPECT_EQ(journal_word_lengths(U"bonjour, le_monde"), (std::vector<std::uint8_t>{9, 8}));
    EXPECT_EQ(journal_word_lengths(U"  a b"), (std::vector<std::uint8_t>{2, 2, 1}));
    EXPECT_EQ(journal_word_lengths(U"x"), (std::vector<std::uint8_t>{1}));
    const std::u32string long_word(300, U'a');
    EXPECT_EQ(journal_word_lengths(long_word), (std::vector<std::uint8_t>{255, 45}));
}

}  // namespace
}  // namespace orlune
