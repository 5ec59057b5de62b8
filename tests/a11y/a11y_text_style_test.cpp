/*
 * Checks how a laid-out markup text becomes accessibility style runs. Each span of one look
 * becomes a run in character offsets, a lookup finds the run or gap around an offset, and a slice
 * of runs is shifted to where that slice is put in another text. Jobs are filled with a default
 * MarkupStyle, so text outside any colour block takes kPlain.
 */
#include <gtest/gtest.h>

#include "app/a11y/a11y_text_style.h"
#include "app/markup/layout_from_markup.h"

namespace orlune {
namespace {

constexpr Color kPlain{224, 224, 224, 255};
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kBlack{0, 0, 0, 255};

// A run with only a foreground: no background and both flags off, as plain and coloured text have
// here.
A11yStyleRun run(std::uint32_t start, std::uint32_t end, Color fg) {
    return {start, end, A11yTextStyle{fg, std::nullopt, false, false}};
}

TEST(A11yTextStyle, EachSpanOfOneLookIsOneRunInCharacters) {
    struct Case {
        const char* name;
        const char* text;
        A11yStyleRuns runs;
    };
    A11yStyleRun all{0, 1, A11yTextStyle{kGreen, kBlack, true, true}};
    const Case cases[] = {
        {"plain", "Il pleut.", {run(0, 9, kPlain)}},
        {"one colour", "&CLR[#ff0000]rouge&ECL", {run(0, 5, kRed)}},
        // Characters, not bytes: "é" is one.
        {"two colours", "&CLR[#f00]é&ECL et &CLR[#00f]bleu&ECL", {run(0, 1, kRed), run(1, 5, kPlain), run(5, 9, kBlue)}},
        {"background, italics, strike-through", "&CLR[#0f0|bg:#000|it:1|stk:#fff]x&ECL", {all}},
        {"neighbours of one look are one run", "&CLR[#f00]a&ECL&CLR[#f00]b&ECL", {run(0, 2, kRed)}},
        {"empty block is no run", "a&CLR[#f00]&ECLb", {run(0, 2, kPlain)}},
    };
    for (const Case& c : cases) {
        LayoutJob job;
        fill_layout_job_from_texts(MarkupStyle{}, c.text, job);
        EXPECT_EQ(a11y_style_runs(job), c.runs) << c.name;
    }
}

TEST(A11yTextStyle, TheSpanAroundACharacterIsItsRunOrTheGapBetweenRuns) {
    // "Il pleut.\nRouge": a plain line, a line feed of no known look, a red line.
    const A11yStyleRuns runs = {run(0, 9, kPlain), run(10, 15, kRed)};
    struct Case {
        std::size_t offset;
        std::size_t start, end;
        std::optional<Color> fg;
    };
    const Case cases[] = {
        {0, 0, 9, kPlain}, {8, 0, 9, kPlain}, {9, 9, 10, std::nullopt},
        {10, 10, 15, kRed}, {14, 10, 15, kRed}, {15, 15, 15, std::nullopt},
    };
    for (const Case& c : cases) {
        // The third argument is the text length. Offset 9 is the line feed between runs, so its
        // span is the gap 9..10 with no style. Offset 15, the end, gives the empty span 15..15.
        const auto span = a11y_style_at(runs, c.offset, 15);
        EXPECT_EQ(span.start, c.start) << c.offset;
        EXPECT_EQ(span.end, c.end) << c.offset;
        EXPECT_EQ(span.style ? std::optional(span.style->foreground) : std::nullopt, c.fg) << c.offset;
    }
    // A text with no runs is one span of no known look.
    const auto none = a11y_style_at({}, 3, 7);
    EXPECT_EQ(none.start, 0u);
    EXPECT_EQ(none.end, 7u);
    EXPECT_EQ(none.style, nullptr);
}

TEST(A11yTextStyle, RunsOfAPartLandWhereThePartIsPut) {
    // The middle of "a rouge b", put after three characters of another text.
    const A11yStyleRuns runs = {run(0, 2, kPlain), run(2, 7, kRed), run(7, 9, kPlain)};
    A11yStyleRuns out = {run(0, 3, kBlue)};
    // Takes characters 1..8 of the source and moves them by 3 - 1 = 2. Run 0..2, clipped to 1..2,
    // becomes 3..4; 2..7 becomes 4..9; 7..9, clipped to 7..8, becomes 9..10. All of these land
    // after what out already held.
    a11y_append_runs(runs, 1, 8, 3, out);
    EXPECT_EQ(out, (A11yStyleRuns{run(0, 3, kBlue), run(3, 4, kPlain), run(4, 9, kRed), run(9, 10, kPlain)}));
}

}  // namespace
}  // namespace orlune
