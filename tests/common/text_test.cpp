/*
 * Pins down the line splitting, trimming and character counting helpers that work on UTF-8 text.
 */
#include <gtest/gtest.h>

#include "common/text.h"

namespace orlune {
namespace {

TEST(Text, SplitLinesDropsCarriageReturnsAndFinalFeed) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(split_lines(""), V{});
    EXPECT_EQ(split_lines("a"), V{"a"});
    EXPECT_EQ(split_lines("a\n"), V{"a"});
    // "\r\n" is one break, and the blank line between stays.
    EXPECT_EQ(split_lines("a\r\n\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(split_lines("\n"), V{""});
}

TEST(Text, TrimRemovesUnicodeWhiteSpace) {
    EXPECT_EQ(trim("  look \t"), "look");
    // Multi-byte white space at both ends is trimmed, not only ASCII spaces and tabs.
    EXPECT_EQ(trim("\xC2\xA0" "été\xE3\x80\x80"), "été");
    EXPECT_EQ(trim("   "), "");
}

TEST(Text, CharactersAreScalarValues) {
    EXPECT_EQ(char_count("éa"), 2u);
    // Counts and offsets are in characters, not bytes: 2 takes both accented letters.
    EXPECT_EQ(first_chars("éàb", 2), "éà");
    EXPECT_EQ(chars_from("éàb", 2), "b");
    // An offset past the end yields an empty string.
    EXPECT_EQ(chars_from("é", 9), "");
    EXPECT_FALSE(is_valid_utf8("\xC3"));
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // surrogate
    EXPECT_TRUE(is_valid_utf8("Orlune 🌙"));
}

}  // namespace
}  // namespace orlune
