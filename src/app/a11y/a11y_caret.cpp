/*
 * Turns an editor's cursor and selection ends into an offset and anchor, and picks the caret a
 * field publishes, clamping positions so none passes the text's end.
 */
#include "app/a11y/a11y_caret.h"

#include <algorithm>

namespace orlune {

A11yCaret a11y_caret_from_edit(int cursor, int select_start, int select_end) {
    // Negative positions become 0; with cursor 5 and selection 2..5, the caret gets offset 5 and
    // anchor 2.
    const auto at = [](int i) { return static_cast<std::size_t>(std::max(i, 0)); };
    A11yCaret caret{at(cursor), at(cursor)};
    if (select_start == select_end) return caret;
    caret.anchor = cursor == select_start ? at(select_end) : at(select_start);
    return caret;
}

std::optional<A11yCaret> a11y_field_caret(const std::optional<A11yCaret>& live, const std::optional<A11yCaret>& kept,
                                          bool text_replaced, std::size_t length) {
    // Clamping to `length` moves a caret that lies past a shortened text to the text's end.
    if (live) return A11yCaret{std::min(live->offset, length), std::min(live->anchor, length)};
    if (!kept || text_replaced) return A11yCaret{length, length};
    return A11yCaret{std::min(kept->offset, length), std::min(kept->anchor, length)};
}

}  // namespace orlune
