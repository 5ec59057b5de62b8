// The hand-written scanners against std::regex with the same patterns, on
// random marked-up texts ("." written [^\n], since ECMAScript's dot also
// stops at carriage returns).

// GCC 12 with the sanitizers reports a false "maybe uninitialized" inside
// std::regex's own std::function members.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/markup/block_scanner.h"
#include "app/markup/key_value.h"
#include "app/markup/strip_formatting.h"

namespace orlune {
namespace {

// Each pattern is a function-local static, so it is compiled once on first use and reused for
// every generated text.
const std::regex& strip_pattern() {
    // Matches any "&CLR[" up to the next "]", with empty brackets and line feeds included, or a
    // bare "&ECL"; regex_replace removes the matches left to right in one pass.
    static const std::regex rx(R"(&CLR\[[^\]]*\]|&ECL)");
    return rx;
}
const std::regex& block_pattern() {
    // The attributes need at least one character, and the lazy content cannot cross a line feed,
    // so a block ends at the first "&ECL" on its line.
    static const std::regex rx(R"(&CLR\[([^\]]+)\]([^\n]*?)&ECL)");
    return rx;
}
const std::regex& key_value_pattern() {
    // regex_search takes the leftmost match, so leading colons are skipped; the key runs up to the
    // next colon, and the value is the rest of the line, at least one character.
    static const std::regex rx(R"(([^:]+):([^\n]+))");
    return rx;
}

// Small deterministic generator, same sequence on every platform.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::size_t below(std::size_t n) {
        // A 64-bit linear congruential step, which wraps modulo 2^64 as unsigned arithmetic does.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // Uses the high bits, since the low bits of such a generator cycle quickly; the result
        // lies in [0, n), and n must not be zero.
        return static_cast<std::size_t>((state_ >> 33) % n);
    }

private:
    std::uint64_t state_;
};

// Pieces chosen so that markers, partial markers, line feeds and separators
// meet often.
std::string random_text(Rng& rng, const std::vector<std::string>& pieces, std::size_t max_pieces) {
    std::string text;
    // From zero to max_pieces pieces, so the empty text is generated too.
    const std::size_t n = rng.below(max_pieces + 1);
    for (std::size_t i = 0; i < n; ++i) text += pieces[rng.below(pieces.size())];
    return text;
}

// The repeated entries make whole markers come up more often than other pieces.
const std::vector<std::string> kMarkupPieces = {
    "&CLR[", "&CLR[#f00]", "&CLR[#f00]", "&CLR[bg:#000|#0f0]", "&CLR[]", "&ECL", "&ECL", "&ECL", "]",
    "[", "&", "&C", "&CL", "&CLR", "&E", "CL", "R[", "\n", "\r", "|", ":", "x", "é", "☕", " ", "ab",
};
const std::vector<std::string> kPartPieces = {":", ":", "a", "b", "\n", "\n", "bg", "#000", " ", "é"};

constexpr int kTexts = 4000;

TEST(MarkupRegexProperty, StripMatchesRegexReplace) {
    Rng rng(20261215);
    for (int i = 0; i < kTexts; ++i) {
        const std::string text = random_text(rng, kMarkupPieces, 16);
        ASSERT_EQ(strip_formatting(text), std::regex_replace(text, strip_pattern(), "")) << text;
    }
}

TEST(MarkupRegexProperty, BlocksMatchRegexSearch) {
    Rng rng(7);
    for (int i = 0; i < kTexts; ++i) {
        const std::string text = random_text(rng, kMarkupPieces, 16);
        std::vector<std::string> expected;
        for (std::sregex_iterator it(text.begin(), text.end(), block_pattern()), end; it != end; ++it) {
            const auto& m = *it;
            // Each match becomes one string of offset, length, attributes and content, so a single
            // ASSERT_EQ compares both lists and prints them readably.
            expected.push_back(std::to_string(m.position(0)) + "+" + std::to_string(m.length(0)) + " [" +
                               m.str(1) + "] {" + m.str(2) + "}");
        }
        std::vector<std::string> actual;
        BlockScanner scanner(text);
        while (const auto b = scanner.next()) {
            actual.push_back(std::to_string(b->start) + "+" + std::to_string(b->end - b->start) + " [" +
                             std::string(b->attributes) + "] {" + std::string(b->content) + "}");
        }
        ASSERT_EQ(actual, expected) << text;
    }
}

TEST(MarkupRegexProperty, KeyValueMatchesRegexSearch) {
    Rng rng(99);
    for (int i = 0; i < kTexts; ++i) {
        const std::string part = random_text(rng, kPartPieces, 8);
        std::smatch m;
        const bool found = std::regex_search(part, m, key_value_pattern());
        const auto kv = match_key_value(part);
        // The two must agree on whether there is a match before the keys and values are compared.
        ASSERT_EQ(kv.has_value(), found) << part;
        if (found) {
            EXPECT_EQ(kv->key, m.str(1)) << part;
            EXPECT_EQ(kv->value, m.str(2)) << part;
        }
    }
}

}  // namespace
}  // namespace orlune
