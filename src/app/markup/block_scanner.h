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
    // First occurrence at or after a position. Queries only move forward, so
    // an answer stays right until the position passes it: scanning stays
    // linear even when many opening markers fail.
    struct ForwardFind {
        std::string_view needle;
        std::size_t at = 0;
        bool known = false;
        std::size_t find(std::string_view text, std::size_t from);
    };

    std::string_view text_;
    std::size_t pos_ = 0;
    ForwardFind bracket_{"]"};
    ForwardFind close_{"&ECL"};
    ForwardFind line_feed_{"\n"};
};

}  // namespace orlune
