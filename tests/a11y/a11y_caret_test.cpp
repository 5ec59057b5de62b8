/*
 * Table tests for the caret given to accessibility clients: a11y_caret_from_edit turns a cursor
 * and selection ends into {cursor, anchor}, and a11y_field_caret chooses a field's caret from the
 * live caret, the kept one, a replaced flag and the text length.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/a11y/a11y_caret.h"

namespace orlune {
namespace {

TEST(A11yCaret, AnchorIsTheSelectionEndAwayFromTheCursor) {
    struct Case {
        const char* name;
        int cursor, start, end;
        A11yCaret expected;
    };
    // Cursor 9 with selection 4..9 gives anchor 4, the end away from the cursor; equal ends mean
    // no selection, so stale ends are ignored; negative positions become 0.
    const Case cases[] = {
        {"no selection", 7, 7, 7, {7, 7}},
        {"stale ends without a selection", 7, 3, 3, {7, 7}},
        {"extended forward", 9, 4, 9, {9, 4}},
        {"extended backward", 2, 2, 9, {2, 9}},
        {"select all", 12, 0, 12, {12, 0}},
        {"negative positions", -1, -1, -1, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a11y_caret_from_edit(c.cursor, c.start, c.end), c.expected) << c.name;
    }
}

TEST(A11yCaret, FieldKeepsItsCaretAwayFromTheFocus) {
    const std::optional<A11yCaret> none;
    struct Case {
        const char* name;
        std::optional<A11yCaret> live, kept;
        bool replaced;
        std::size_t length;
        A11yCaret expected;
    };
    // The live caret wins, then the kept one, then the text end; replaced text sends the caret to
    // the end, and both values are clamped to the length: {8,2} with length 5 gives {5,2}.
    const Case cases[] = {
        {"edited", A11yCaret{3, 1}, A11yCaret{9, 9}, false, 10, {3, 1}},
        {"kept while away", none, A11yCaret{4, 2}, false, 10, {4, 2}},
        {"never edited: at the end", none, none, false, 10, {10, 10}},
        {"text replaced while away: at the end", none, A11yCaret{4, 4}, true, 6, {6, 6}},
        {"text shortened while away", none, A11yCaret{8, 2}, false, 5, {5, 2}},
        {"beyond the text while edited", A11yCaret{12, 0}, none, false, 10, {10, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a11y_field_caret(c.live, c.kept, c.replaced, c.length), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace orlune
