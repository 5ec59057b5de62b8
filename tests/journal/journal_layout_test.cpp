/*
 * Tests journal sizing: how many text columns fit in a width, margins that centre the widest line
 * and the total height, and an animated block's plain text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/anim/anim_layout.h"
#include "app/journal/journal_layout.h"

namespace orlune {
namespace {

// 800 / 8 is 100 columns, with one kept free. A huge width stops at 65534, and a zero character
// width gives no result.
TEST(TextColumns, KeepsOneColumnFree) {
    EXPECT_EQ(text_columns_for(800, 8), 99);
    EXPECT_EQ(text_columns_for(7.9f, 8), 0);  // narrower than one space
    EXPECT_EQ(text_columns_for(8, 8), 0);
    EXPECT_EQ(text_columns_for(1e9f, 1), 65534);
    EXPECT_FALSE(text_columns_for(800, 0));
}

// Markers take no width: the widest line is 30 characters, so 300 points, and the left margin is
// 100.
TEST(CenteredMargins, CentresTheWidestLineAndAllRows) {
    std::deque<Entry> journal = {TextEntry{"&CLR[#f00]0123456789&ECL"}, TextEntry{std::string(30, 'x')}};
    // 2 rows of 10 points and one 20-point gap between the entries.
    auto m = centered_margins(journal, 500, 200, 10, 10);
    EXPECT_FLOAT_EQ(m.left, (500 - 300) / 2.0f);
    EXPECT_FLOAT_EQ(m.top, (200 - 40) / 2.0f);
}

// The \r takes no width: 3 × 7.3 = 21.9 points. Two rows of 20 are taller than 10, so the top
// clamps to 0.
TEST(CenteredMargins, RoundsToThirtySecondsAndNeverGoesNegative) {
    std::deque<Entry> journal = {TextEntry{"abc\r\nde\n"}};
    auto m = centered_margins(journal, 100.01f, 10, 7.3f, 20);
    EXPECT_FLOAT_EQ(m.left, std::round((100.01f - 21.9f) / 2 * 32) / 32);
    EXPECT_FLOAT_EQ(m.top, 0.0f);  // two rows are taller than the area
    auto wide = centered_margins({TextEntry{std::string(200, 'x')}}, 100, 100, 8, 10);
    EXPECT_FLOAT_EQ(wide.left, 0.0f);
}

// "abcd" is 40 wide, giving a left of 30. Three rows of 10 give a top of 35.
TEST(CenteredMargins, AnimatedBlocksCountTheirLines) {
    proto::AnimSpec spec;
    spec.lines = {"ab", "abcd", "a"};
    std::deque<Entry> journal = {AnimEntry{spec, 0.0}};
    auto m = centered_margins(journal, 100, 100, 10, 10);
    EXPECT_FLOAT_EQ(m.left, 30);
    EXPECT_FLOAT_EQ(m.top, 35);
}

// The header's own line feed is not doubled.
TEST(AnimStaticText, HeaderRunsIntoTheLines) {
    proto::AnimSpec spec;
    spec.header = "Titre\n";
    spec.lines = {"a", "b"};
    EXPECT_EQ(anim_static_text(spec), "Titre\na\nb");
}

}  // namespace
}  // namespace orlune
