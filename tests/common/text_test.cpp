#include <gtest/gtest.h>

#include "common/text.h"

namespace orlune {
namespace {

TEST(Text, SplitLinesDropsCarriageReturnsAndFinalFeed) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(split_lines(""), V{});
    EXPECT_EQ(split_lines("a"), V{"a"});
    EXPECT_EQ(split_lines("a\n"), V{"a"});
    EXPECT_EQ(split_lines("a\r\n\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(split_lines("\n"), V{""});
}

TEST(Text, TrimRemovesUnicodeWhiteSpace) {
    EXPECT_EQ(trim("  look \t"), "look");
    EXPECT_EQ(trim("\xC2\xA0" "été\xE3\x80\x80"), "été");
    EXPECT_EQ(trim("   "), "");
}

TEST(Text, CharactersAreScalarValues) {
    EXPECT_EQ(char_count("éa"), 2u);
    EXPECT_EQ(first_chars("éàb", 2), "éà");
    EXPECT_EQ(chars_from("éàb", 2), "b");
    EXPECT_EQ(chars_from("é", 9), "");
    EXPECT_FALSE(is_valid_utf8("\xC3"));
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // surrogate
    EXPECT_TRUE(is_valid_utf8("Orlune 🌙"));
}

// Long ASCII runs are counted by the word: a character that is not ASCII, or
// a bad byte, counts the same wherever it falls against those words.
TEST(Text, CharacterCountAroundLongAsciiRuns) {
    struct Case {
        std::string_view text;
        std::size_t chars;
    };
    const Case cases[] = {
        {"abcdefgh", 8},
        {"abcdefghé", 9},
        {"abcdefgé", 8},                          // é across the first word's end
        {"abcdefghijklmnop\xF0\x9F\x8C\x99q", 18},  // a 4-byte character after two words
        {"abcdefg\xC3", 8},                       // cut short at the end
        {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 9},  // bad bytes, one each
        {"Le gobelin vous frappe avec sa hache rouillée : 12 points de dégâts.", 68},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(char_count(c.text), c.chars) << c.text;
        EXPECT_EQ(char_count(c.text), to_u32(c.text).size()) << c.text;
    }
}

}  // namespace
}  // namespace orlune
