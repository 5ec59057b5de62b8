#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/journal/wrapped_field.h"

namespace orlune {
namespace {

// Size 10: every character one point wide, every row ten points high.
struct OnePointEach : GlyphAdvances {
    float advance(const TextRun&, unsigned) const override { return 1.0f; }
};

WrappedField wrapped(std::string_view text, float width) {
    return WrappedField(text, TextRun{{}, FontFamily::Monospace, 10.0f, Color{}, std::nullopt, false, std::nullopt},
                        width, OnePointEach());
}

// Rows: "abc def " | "ghi" | "" | "été" ; characters: a0 … i10, \n11, \n12, é13 t14 é15.
constexpr std::string_view kText = "abc def ghi\n\nété";

TEST(WrappedField, EachLineWrapsAtTheWidthAndKeepsItsRows) {
    const auto field = wrapped(kText, 9.0f);
    EXPECT_EQ(field.rows(), 4u);
    EXPECT_EQ(field.characters(), 16u);
    EXPECT_FLOAT_EQ(field.height(), 40.0f);
    EXPECT_EQ(field.line_rows(0), std::make_pair(std::size_t{0}, std::size_t{2}));
    EXPECT_EQ(field.line_rows(1), std::make_pair(std::size_t{2}, std::size_t{3}));
    EXPECT_EQ(field.line_rows(2), std::make_pair(std::size_t{3}, std::size_t{4}));
    EXPECT_EQ(field.rows_between(12.0f, 25.0f), std::make_pair(std::size_t{1}, std::size_t{3}));
    // A word longer than the row is cut inside.
    EXPECT_EQ(wrapped("abcdefghij", 4.0f).rows(), 3u);
    EXPECT_EQ(wrapped("", 4.0f).rows(), 1u);
}

TEST(WrappedField, TheCaretStandsWhereTheRowsShowIt) {
    const auto field = wrapped(kText, 9.0f);
    const OnePointEach advances;
    struct Case {
        const char* name;
        std::size_t index;
        float x, y;
    };
    const Case cases[] = {
        {"text start", 0, 0, 0},
        {"before the space it broke at", 7, 7, 0},
        {"at the wrap: the next row's start", 8, 0, 10},
        {"before a line feed: its own row's end", 11, 3, 10},
        {"an empty line", 12, 0, 20},
        {"characters, not bytes", 15, 2, 30},
        {"text end", 16, 3, 30},
        {"past the end", 99, 3, 30},
    };
    for (const auto& c : cases) {
        const FieldPoint at = field.caret_at(c.index, advances);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.name;
        EXPECT_EQ(field.row_of(c.index), static_cast<std::size_t>(c.y / 10)) << c.name;
    }
}

TEST(WrappedField, AClickFindsTheCharacterUnderIt) {
    const auto field = wrapped(kText, 9.0f);
    const OnePointEach advances;
    struct Case {
        const char* name;
        FieldPoint at;
        std::size_t index;
    };
    const Case cases[] = {
        {"first half of a character: before it", {4.4f, 5}, 4},
        {"second half: after it", {4.6f, 5}, 5},
        {"past a wrapped row: stays on it", {50, 5}, 7},
        {"second row of the line", {1.6f, 15}, 10},
        {"past a row ending a line: before its line feed", {50, 15}, 11},
        {"the empty line", {5, 25}, 12},
        {"last line, after its accented letters", {2.6f, 35}, 16},
        {"above the text", {1.2f, -30}, 1},
        {"below the text", {50, 400}, 16},
    };
    for (const auto& c : cases) EXPECT_EQ(field.hit(c.at, advances), c.index) << c.name;
}

TEST(WrappedField, TheSelectionFollowsTheRows) {
    const auto field = wrapped(kText, 9.0f);
    const OnePointEach advances;
    // From "def" to the start of the last line: the line feeds show as half a space.
    const auto spans = field.selection(13, 4, 0, field.rows(), advances);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].row, 0u);
    EXPECT_FLOAT_EQ(spans[0].x0, 4.0f);
    EXPECT_FLOAT_EQ(spans[0].x1, 8.0f);
    EXPECT_EQ(spans[1].row, 1u);
    EXPECT_FLOAT_EQ(spans[1].x0, 0.0f);
    EXPECT_FLOAT_EQ(spans[1].x1, 3.5f);
    EXPECT_EQ(spans[2].row, 2u);
    EXPECT_FLOAT_EQ(spans[2].x1, 0.5f);
    // Only the rows asked for.
    EXPECT_EQ(field.selection(4, 13, 1, 2, advances).size(), 1u);
    EXPECT_TRUE(field.selection(5, 5, 0, field.rows(), advances).empty());
}

TEST(WrappedField, DoubleAndTripleClicksTakeAWordAndALine) {
    // "bonjour, le_monde" wraps after the comma's space.
    const auto field = wrapped("bonjour, le_monde\nfin", 10.0f);
    struct Case {
        std::size_t index;
        CharRange word;
    };
    const Case cases[] = {
        {2, {0, 7}},     // inside a word
        {7, {7, 8}},     // the comma
        {8, {8, 9}},     // the space
        {12, {9, 17}},   // le_monde, on the second row
        {17, {9, 17}},   // the line's end: the word before it
        {18, {18, 21}},  // the next line
    };
    for (const auto& c : cases) EXPECT_EQ(field.word_at(c.index), c.word) << c.index;
    EXPECT_EQ(field.line_at(12), (CharRange{0, 18}));
    EXPECT_EQ(field.line_at(19), (CharRange{18, 21}));
}

}  // namespace
}  // namespace orlune
