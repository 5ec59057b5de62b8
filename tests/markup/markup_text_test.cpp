// strip_formatting, parse_colored_chars and split_leading_spaces.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/markup/colored_chars.h"
#include "app/markup/leading_spaces.h"
#include "app/markup/strip_formatting.h"
#include "markup_test_colors.h"

namespace orlune {
namespace {

// The colour parse_colored_chars gives to text outside any block, and to text in a block whose
// colour parts end invalid.
constexpr Color kFg{200, 201, 202, 255};

TEST(StripFormatting, RemovesEveryMarkerPairedOrNot) {
    // Markers are removed whether or not they pair up. An opener without a closing "]" stays as
    // text, and an opener's brackets may hold a line feed.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"sans couleur", "sans couleur"},
        {"&CLR[#ff0000]rouge&ECL et gris", "rouge et gris"},
        {"&CLR[]x&ECL", "x"},
        {"&CLR[#f00]a&CLR[#0f0]b&ECL", "ab"},
        {"&CLR[#f00]a\nb&ECL", "a\nb"},
        {"&CLR[a\nb]c", "c"},
        {"&ECL&ECL&CLR[x]", ""},
        {"&CLR[sans fin", "&CLR[sans fin"},
        {"&CLR[sans fin &ECL", "&CLR[sans fin "},
        {"&CLR[a&CLR[b]c", "c"},
        // One pass: what is left around a removed marker is not read again.
        {"&&ECLCL", "&CL"},
        {"&CL&ECLR[x]y", "&CLR[x]y"},
        {"é&CLR[#f00]€&ECL☕", "é€☕"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(strip_formatting(text), expected) << text;
}

// Only colour survives here: background, italics and strikethrough parts are dropped. A block that
// never closes shows as its literal characters in the colour around it.
TEST(ParseColoredChars, ColoursEachVisibleCharacter) {
    using Chars = std::vector<ColoredChar>;
    // In the no-nesting case, the inner opener is visible text and takes the outer block's red.
    const std::pair<std::string, Chars> cases[] = {
        {"", {}},
        {"a&CLR[#f00]é&ECL", {{U'a', kFg}, {U'é', kRed}}},
        {"&CLR[bg:#000|it:1|stk:#fff|#0f0]x&ECL", {{U'x', kGreen}}},
        {"&CLR[#f00|zz]x&ECL", {{U'x', kFg}}},
        {"&CLR[zz|#f00]x&ECL", {{U'x', kRed}}},
        // Any part with ":" is skipped here, even one the layout reads as a colour.
        {"&CLR[#f00|it:]x&ECL", {{U'x', kRed}}},
        {"&CLR[#0f0]&ECL☕", {{U'☕', kFg}}},
        {"&CLR[]x", {{U'&', kFg}, {U'C', kFg}, {U'L', kFg}, {U'R', kFg}, {U'[', kFg}, {U']', kFg}, {U'x', kFg}}},
        {"&CLR[#f00]a&CLR[#0f0]b&ECL",
         {{U'a', kRed}, {U'&', kRed}, {U'C', kRed}, {U'L', kRed}, {U'R', kRed}, {U'[', kRed}, {U'#', kRed},
          {U'0', kRed}, {U'f', kRed}, {U'0', kRed}, {U']', kRed}, {U'b', kRed}}},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(parse_colored_chars(kFg, line), expected) << line;
}

// Counts ASCII spaces before the first visible character, skipping over complete openers, and
// returns the text with those spaces taken out. A tab, a no-break space or an unclosed "&CLR["
// ends the count.
TEST(SplitLeadingSpaces, CountsSpacesAmongOpeningMarkers) {
    struct Case {
        std::string text;
        std::size_t count;
        std::string rest;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"   ", 3, ""},
        {"  &CLR[#f00] x", 3, "&CLR[#f00]x"},
        {"&CLR[ab", 0, "&CLR[ab"},
        {" &CLR[ab", 1, "&CLR[ab"},
        {" &CLR[]  &CLR[#f00]x &ECL", 3, "&CLR[]&CLR[#f00]x &ECL"},
        {"&CLR[a\nb] c", 1, "&CLR[a\nb]c"},
        {" \tx", 1, "\tx"},
        {"\xC2\xA0 x", 0, "\xC2\xA0 x"},
        {"  &CLR", 2, "&CLR"},
    };
    for (const auto& c : cases) {
        // The pair gives the space count first and the remaining text second.
        const auto [count, rest] = split_leading_spaces(c.text);
        EXPECT_EQ(count, c.count) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

}  // namespace
}  // namespace orlune
