#pragma once
// The find field of the journal window (Ctrl+F).
#include <cstddef>
#include <optional>
#include <string>

namespace orlune {

struct JournalFindState {
    std::string query;
    // The field takes the keyboard in the next frame drawn.
    bool focus_field = false;
    // The line found last, where the text's caret is to stand.
    std::optional<std::size_t> found_line;
    bool place_caret = false;
};

}  // namespace orlune
