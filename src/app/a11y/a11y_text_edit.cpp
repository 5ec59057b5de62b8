/*
 * Finds the single replaced span between two texts by matching the longest common start, then the
 * longest common end.
 */
#include "app/a11y/a11y_text_edit.h"

#include <algorithm>

namespace orlune {

A11yTextEdit a11y_text_edit(std::u32string_view before, std::u32string_view after) {
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t start = 0;
    while (start < shorter && before[start] == after[start]) ++start;
    std::size_t end = 0;
    while (end < shorter - start && before[before.size() - 1 - end] == after[after.size() - 1 - end]) ++end;
    return A11yTextEdit{start, std::u32string(before.substr(start, before.size() - start - end)),
                        std::u32string(after.substr(start, after.size() - start - end))};
}

}  // namespace orlune
