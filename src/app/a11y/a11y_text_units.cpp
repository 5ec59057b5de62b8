/*
 * Finds the character, word or line span around an offset by walking outwards through a UTF-32
 * text; word edges come from the journal window's word-start test.
 */
#include "app/a11y/a11y_text_units.h"

#include <algorithm>

#include "app/a11y/journal_words.h"

namespace orlune {

A11yTextSpan a11y_text_unit_at(std::u32string_view text, std::size_t offset, A11yTextUnit unit) {
    const std::size_t n = text.size();
    if (n == 0) return {};
    // Clamping makes an offset at or past the end fall in the last unit.
    offset = std::min(offset, n - 1);
    switch (unit) {
    case A11yTextUnit::Character:
        return {offset, offset + 1};
    case A11yTextUnit::Word: {
        std::size_t start = offset;
        while (start > 0 && !is_journal_word_start(text, start)) --start;
        std::size_t end = offset + 1;
        while (end < n && !is_journal_word_start(text, end)) ++end;
        return {start, end};
    }
    case A11yTextUnit::Line: {
        std::size_t start = offset;
        while (start > 0 && text[start - 1] != U'\n') --start;
        std::size_t end = offset;
        while (end < n && text[end] != U'\n') ++end;
        // The end steps over the line feed; the min keeps a last line without one inside the text.
        return {start, std::min(end + 1, n)};
    }
    }
    return {};
}

}  // namespace orlune
