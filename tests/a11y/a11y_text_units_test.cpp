/*
 * Checks how a11y_text_unit_at finds the word, line or character that holds a code-point offset in
 * a UTF-32 text.
 */
#include "app/a11y/a11y_text_units.h"

#include <gtest/gtest.h>

#include "common/text.h"

namespace orlune {
namespace {

TEST(A11yTextUnits, UnitsHoldingAnOffset) {
    const std::u32string text = to_u32("Urgence : un portail s'effondre\nvous fuyez l’été");
    struct Case {
        std::size_t offset;
        A11yTextUnit unit;
        const char* expected;
    };
    // A word runs to the start of the next one, so it keeps the spaces and punctuation after it:
    // offset 8 still belongs to "Urgence : ".
    const Case cases[] = {
        {0, A11yTextUnit::Word, "Urgence : "},
        {8, A11yTextUnit::Word, "Urgence : "},  // in the separators
        {21, A11yTextUnit::Word, "s'"},          // an apostrophe ends a word
        {23, A11yTextUnit::Word, "effondre\n"},
        {43, A11yTextUnit::Word, "l’"},
        {45, A11yTextUnit::Word, "été"},
        {200, A11yTextUnit::Word, "été"},  // past the end: the last one
        {5, A11yTextUnit::Line, "Urgence : un portail s'effondre\n"},
        {31, A11yTextUnit::Line, "Urgence : un portail s'effondre\n"},  // the line feed
        {32, A11yTextUnit::Line, "vous fuyez l’été"},
        {46, A11yTextUnit::Character, "t"},
    };
    for (const auto& c : cases) {
        const auto span = a11y_text_unit_at(text, c.offset, c.unit);
        // Spans are code-point offsets, turned back into UTF-8 only to compare with the expected
        // text.
        EXPECT_EQ(to_utf8(std::u32string_view(text).substr(span.start, span.end - span.start)), c.expected)
            << "offset " << c.offset;
    }
}

TEST(A11yTextUnits, WordsCoverTheTextEndToEnd) {
    const std::u32string text = to_u32("  -- Bonjour,\n\n  toi_2 !");
    std::size_t offset = 0;
    // Each word must start where the last one ended and be non-empty, so the words tile the text
    // with no gap or overlap. An empty text gives the empty span.
    while (offset < text.size()) {
        const auto span = a11y_text_unit_at(text, offset, A11yTextUnit::Word);
        ASSERT_EQ(span.start, offset);
        ASSERT_GT(span.end, span.start);
        offset = span.end;
    }
    EXPECT_EQ(a11y_text_unit_at(U"", 0, A11yTextUnit::Word), A11yTextSpan{});
}

}  // namespace
}  // namespace orlune
