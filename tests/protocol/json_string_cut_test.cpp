/*
 * Tests cut_long_json_strings, which shortens each JSON string literal longer than a byte limit
 * and gives nothing when no literal is longer. The limit counts bytes as written, so escapes count
 * in full. A cut never splits a character or an escape, and the result must still parse.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "protocol/json_string_cut.h"

namespace orlune::proto {
namespace {

struct CutCase {
    const char* what;
    std::string json;
    std::size_t longest;
    // "m" as written after the cut; "k" is short and never cut.
    std::string message;
};

TEST(JsonStringCut, LongLiteralsAreCutBetweenCharactersAndTheTextStillParses) {
    const std::string e_acute = "\xC3\xA9";
    const CutCase cases[] = {
        {"plain letters", R"({"op":"alarm","m":"abcdefghij","k":"x"})", 4, "abcd"},
        {"a two-byte letter at the edge", "{\"m\":\"a" + e_acute + e_acute + "\",\"k\":\"x\"}", 4, "a" + e_acute},
        {"an escape at the edge", R"({"m":"ab\u00e9\u00e9","k":"x"})", 7, "ab"},
        {"a surrogate pair at the edge", R"({"m":"a\ud83d\ude00bc","k":"x"})", 12, "a"},
        {"an escaped quote inside", R"({"m":"a\"b\"cdefgh","k":"x"})", 6, R"(a\"b\")"},
        {"a backslash before the closing quote", R"({"m":"abcdef\\","k":"x"})", 3, "abc"},
        {"the cut right after two backslashes", R"({"m":"ab\\\\cdef","k":"x"})", 6, R"(ab\\\\)"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto cut = cut_long_json_strings(c.json, c.longest);
        ASSERT_TRUE(cut.has_value());
        const auto parsed = nlohmann::json::parse(*cut, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << *cut;
        // The expected text is parsed as a JSON string too, so written escapes such as \" compare
        // as the characters they stand for.
        EXPECT_EQ(parsed["m"], nlohmann::json::parse(R"(")" + c.message + R"(")").get<std::string>());
        EXPECT_EQ(parsed["k"], "x");
    }
}

TEST(JsonStringCut, NothingLongerThanTheLimitGivesNothing) {
    // The longest literal here, "rooms", is exactly five bytes: equal to the limit is not longer,
    // so nothing is cut.
    EXPECT_FALSE(cut_long_json_strings(R"({"op":"map","rooms":[{"name":"abcd"}]})", 5));
    EXPECT_FALSE(cut_long_json_strings(R"({"m":"abc\"de"})", 7));  // seven bytes written
    // An unterminated literal gives nothing, even though it runs past the limit.
    EXPECT_FALSE(cut_long_json_strings(R"({"m":"unterminated)", 3));
}

TEST(JsonStringCut, EveryLongLiteralIsCutAndTheRestKeptAsWritten) {
    const std::string big(5000, 'z');
    // Two 5000-byte values around keys, numbers, true, null and nesting, which must all come
    // through byte for byte.
    const std::string json = R"({"a":")" + big + R"(","n":[1,2.5,true,null],"b":{"c":")" + big + R"("}})";
    const auto cut = cut_long_json_strings(json, 100);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(*cut, R"({"a":")" + big.substr(0, 100) + R"(","n":[1,2.5,true,null],"b":{"c":")" + big.substr(0, 100) +
                        R"("}})");
}

}  // namespace
}  // namespace orlune::proto
