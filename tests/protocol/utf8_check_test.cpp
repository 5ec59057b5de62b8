/*
 * Tests check_utf8, which reports the first bad UTF-8 sequence by its start offset and length, or
 * with no length when the text ends inside a sequence. describe turns that report into the
 * messages shown. A fixed table covers overlongs, surrogates, values past U+10FFFF and cut
 * sequences. A random test then checks that check_utf8 agrees with is_valid_utf8 and that the
 * reported span really holds the fault.
 */
#include "protocol/utf8_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/text.h"

namespace orlune::proto {
namespace {

TEST(Utf8Check, NamesTheFirstBadSequence) {
    struct Case {
        std::string bytes;
        std::optional<std::string> error;
    };
    const std::string run(21, 'a');  // long enough for the word-at-a-time path
    const std::vector<Case> cases = {
        {"", std::nullopt},
        {run + "été € 😀 œ" + run, std::nullopt},
        {"abc\x80", "invalid utf-8 sequence of 1 bytes from index 3"},
        {run + "\xC3\xA9\xFF", "invalid utf-8 sequence of 1 bytes from index 23"},
        {"\xC0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},           // overlong
        {"\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},       // overlong
        {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},       // surrogate
        {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},   // past U+10FFFF
        {"\xF5\x80\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"x\xE2\x82" "A", "invalid utf-8 sequence of 2 bytes from index 1"},
        {"x\xF0\x9F\x98" "A", "invalid utf-8 sequence of 3 bytes from index 1"},
        {"\xC3\xA9\xC3", "incomplete utf-8 byte sequence from index 2"},
        {run + "\xE2\x82", "incomplete utf-8 byte sequence from index 21"},
        {"\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 0"},
    };
    for (const auto& c : cases) {
        const auto bad = check_utf8(c.bytes);
        if (!c.error) {
            EXPECT_FALSE(bad) << c.bytes;
        } else {
            ASSERT_TRUE(bad) << c.bytes;
            EXPECT_EQ(describe(*bad), *c.error);
        }
    }
}

// The word-at-a-time skip must agree with a plain byte-by-byte checker on
// texts where the bad byte falls at every offset within a word.
TEST(Utf8Check, AgreesWithThePlainCheckerOnRandomText) {
    const std::vector<std::string> pieces = {"a", "bc", " ", "é", "€", "😀", "0123456789abcdef", "\x80", "\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xED\xA0\x80"};
    // A fixed seed makes every run build the same texts.
    std::mt19937 rng(7);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 48);
        for (int k = 0; k < n; ++k) {
            // Mostly valid pieces, like real text.
            const std::size_t pick = rng() % 8 == 0 ? rng() % pieces.size() : rng() % 7;
            text += pieces[pick];
        }
        const auto bad = check_utf8(text);
        // check_utf8 finds nothing exactly when is_valid_utf8 accepts the text.
        ASSERT_EQ(!bad, is_valid_utf8(text)) << text;
        if (bad) {
            // Everything before the reported offset must be valid.
            EXPECT_TRUE(is_valid_utf8(std::string_view(text).substr(0, bad->valid_up_to))) << text;
            // Adding the reported bytes, or the rest of the text when incomplete, must make the
            // prefix invalid.
            EXPECT_FALSE(is_valid_utf8(std::string_view(text).substr(0, bad->valid_up_to + bad->error_len.value_or(text.size() - bad->valid_up_to)))) << text;
        }
    }
}

}  // namespace
}  // namespace orlune::proto
