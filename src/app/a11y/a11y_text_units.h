#pragma once
// Character, word and line ranges of a node's text as screen readers ask
// for them. Words are the journal window's words, so a screen reader's own
// word keys stop where Ctrl+arrows do.
#include <cstddef>
#include <string_view>

namespace orlune {

enum class A11yTextUnit { Character, Word, Line };

struct A11yTextSpan {
    std::size_t start = 0;  // characters
    std::size_t end = 0;
    bool operator==(const A11yTextSpan&) const = default;
};

// The unit that holds `offset`; an offset at or past the end gives the last
// unit (empty for an empty text). A word runs from its start to the next
// word start, separators included; a line includes its line feed.
A11yTextSpan a11y_text_unit_at(std::u32string_view text, std::size_t offset, A11yTextUnit unit);

}  // namespace orlune
