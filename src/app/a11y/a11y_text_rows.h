#pragma once
// The text-run nodes of a read-only multi-line field, kept between frames.
// The journal window's text does not change while it is open, so its rows
// are split and measured once instead of on every frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/a11y/a11y_tree.h"

namespace orlune {

class A11yTextRows {
public:
    // One text run per line of `text` (split as split_lines does), with ids
    // from `row_name` and the line's index, under `parent`. Bounds are left
    // empty for the caller to place.
    const std::vector<A11yNode>& rows(std::uint64_t parent, std::string_view row_name, std::string_view text);
    // Characters of the text last given to rows().
    std::size_t characters() const { return characters_; }
    // The text last given to rows(), kept: the field's value shares it
    // frame after frame instead of copying the whole journal.
    const A11yText& text() const { return text_; }

private:
    bool built_ = false;
    std::uint64_t parent_ = 0;
    std::string row_name_;
    A11yText text_;
    std::vector<A11yNode> rows_;
    std::size_t characters_ = 0;
};

}  // namespace orlune
