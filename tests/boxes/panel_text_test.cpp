/*
 * Tests panel_lines, which splits a panel's text into lines and takes each line's leading spaces
 * as its indentation, and panel_indent, which turns that count into an offset.
 */
#include <gtest/gtest.h>

#include "app/gui/panel_text.h"
#include "app/markup/layout_from_markup.h"

namespace orlune {
namespace {

TEST(PanelText, LinesAndTheirIndentation) {
    struct Case {
        const char* text;
        std::vector<PanelLine> lines;
    };
    // Only spaces count, so a leading tab leaves the line unindented; a colour marker among the
    // leading spaces is moved before the word, so "  &CLR[#f00] x" counts three.
    const Case cases[] = {
        {"", {{0, ""}}},
        {"a\n", {{0, "a"}, {0, ""}}},
        {"   trois", {{3, "trois"}}},
        {"  &CLR[#f00] x&ECL", {{3, "&CLR[#f00]x&ECL"}}},
        {"titre\n  - un\n    - deux", {{0, "titre"}, {2, "- un"}, {4, "- deux"}}},
        {"\t tab", {{0, "\t tab"}}},
        {"a\n\nb", {{0, "a"}, {0, ""}, {0, "b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(panel_lines(c.text), c.lines);
    }
}

TEST(PanelText, MarkerAmongTheSpacesStillColoursTheWord) {
    const auto lines = panel_lines("  &CLR[#f00] x&ECL");
    LayoutJob job;
    fill_layout_job_from_texts(MarkupStyle{}, lines.at(0).rest, job);
    ASSERT_EQ(job.runs.size(), 1u);
    EXPECT_EQ(job.runs[0].text, "x");
    EXPECT_EQ(job.runs[0].color, (Color{255, 0, 0, 255}));
}

TEST(PanelText, IndentTakesTheItemSpacingOffAndRoundsToAThirtySecond) {
    // 3 spaces of 9 less 8 of item spacing gives 19, and a negative result becomes 0. 2 × 8.02 =
    // 16.04 lands on 16.03125, that is 513/32.
    EXPECT_FLOAT_EQ(panel_indent(3, 9.0f, 8.0f), 19.0f);
    EXPECT_FLOAT_EQ(panel_indent(0, 9.0f, 8.0f), 0.0f);
    EXPECT_FLOAT_EQ(panel_indent(1, 7.0f, 8.0f), 0.0f);
    EXPECT_FLOAT_EQ(panel_indent(1, 8.01f, 0.0f), 8.0f);
    EXPECT_FLOAT_EQ(panel_indent(2, 8.02f, 0.0f), 16.03125f);
}

}  // namespace
}  // namespace orlune
