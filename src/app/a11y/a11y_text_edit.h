#pragma once
// What a text change is, as screen readers want to hear it: the characters
// removed and inserted at one place, not the whole old text dropped and the
// whole new one put in (which makes them read the field again for each key).
#include <cstddef>
#include <string>
#include <string_view>

namespace orlune {

struct A11yTextEdit {
    std::size_t offset = 0;  // in characters, where both texts first differ
    std::u32string removed;
    std::u32string inserted;
    bool operator==(const A11yTextEdit&) const = default;
};

// The one span of `before` replaced to give `after`, keeping the longest
// common start and then the longest common end. Both parts are empty when
// the texts are equal.
A11yTextEdit a11y_text_edit(std::u32string_view before, std::u32string_view after);

}  // namespace orlune
