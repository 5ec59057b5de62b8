#pragma once
// A text field's caret as the accessibility tree carries it, from the
// toolkit editor's cursor and selection ends.
#include <cstddef>
#include <optional>

#include "app/a11y/a11y_tree.h"

namespace orlune {

// The editor keeps the cursor and two selection ends, one of which is the
// cursor while something is selected; the other one is the anchor.
A11yCaret a11y_caret_from_edit(int cursor, int select_start, int select_end);

// The caret to publish for a field: `live` while the field is being edited;
// otherwise the last one kept, or the end of the text when there is none or
// the text changed under it. `length` is the value's length in characters.
std::optional<A11yCaret> a11y_field_caret(const std::optional<A11yCaret>& live, const std::optional<A11yCaret>& kept,
                                          bool text_replaced, std::size_t length);

}  // namespace orlune
