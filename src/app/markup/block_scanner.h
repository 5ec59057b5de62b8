#pragma once
// Finds the colour blocks of a text: "&CLR[" attributes "]" content "&ECL",
// attributes one or more bytes without "]" (line feeds allowed), content the
// shortest run without a line feed up to the next "&ECL". Leftmost first: an
// opening marker whose block does not complete is passed one byte at a time,
// so a later marker may still open a block.
#include <cstddef>
#include <optional>
#include <string_view>

namespace orlune {

struct ColorBlock {
    std::size_t start = 0;  // offset of "&CLR["
    std::size_t end = 0;    // offset just past "&ECL"
    std::string_view attributes;
    std::string_view content;
};

class BlockScanner {
public:
    explicit BlockScanner(std::string_view text) : text_(text) {}

    // The next block, starting at or after the end of the previous one.
    std::optional<ColorBlock> next();

private:
    // Candidates only move forward, so what one learnt about the text ahead
    // holds for the next: the "]" that closes the attributes, and a line feed
    // met before any "&ECL". Scanning stays linear even when many opening
    // markers fail.
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t bracket_ = 0;
    bool bracket_known_ = false;
    std::optional<std::size_t> dead_line_feed_;
};

}  // namespace orlune
