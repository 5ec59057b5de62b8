/*
 * Tests review_step, which moves a cursor over the review lines with Up, Down, Home and End. It
 * returns the new position and the text to speak, adds "(bout du journal)" when a move hits an
 * edge, and returns nothing without a key or without lines.
 */
#include <gtest/gtest.h>

#include "app/journal/review.h"

namespace orlune {
namespace {

// Sets only the four keys, each from its own flag.
ReviewKeys keys(bool up, bool down, bool end, bool home) {
    ReviewKeys k;
    k.up = up;
    k.down = down;
    k.end = end;
    k.home = home;
    return k;
}
const ReviewKeys kUp = keys(true, false, false, false);
const ReviewKeys kDown = keys(false, true, false, false);
const ReviewKeys kEnd = keys(false, false, true, false);
const ReviewKeys kHome = keys(false, false, false, true);

// From position 3, past the end, Up lands on the last line. Down on the last line stays and speaks
// the edge mark. Up and Down together act as Up.
TEST(Review, WalksTheListWithEdgeMarks) {
    const std::vector<std::string> lines = {"un", "deux", "trois"};
    struct Step {
        ReviewKeys keys;
        std::size_t pos;
        const char* spoken;
    };
    // The cursor starts after the last line, as after new text.
    const Step steps[] = {
        {kUp, 2, "trois"},
        {kDown, 2, "trois (bout du journal)"},
        {kHome, 0, "un"},
        {kUp, 0, "un (bout du journal)"},
        {kDown, 1, "deux"},
        {kEnd, 2, "trois"},
        {keys(true, true, false, false), 1, "deux"},  // only the first key counts
    };
    std::size_t pos = lines.size();
    for (const auto& step : steps) {
        auto result = review_step(lines, pos, step.keys);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->pos, step.pos);
        EXPECT_EQ(result->spoken, step.spoken);
        pos = result->pos;
    }
}

// Position 40 acts like a position just after the list: Up reaches the last line, and Down stays
// on it with the mark.
TEST(Review, CursorBeyondTheListIsClamped) {
    const std::vector<std::string> lines = {"a", "b"};
    auto down = review_step(lines, 40, kDown);
    EXPECT_EQ(down->pos, 1u);
    EXPECT_EQ(down->spoken, "b (bout du journal)");
    EXPECT_EQ(review_step(lines, 40, kUp)->pos, 1u);
}

TEST(Review, NothingWithoutKeysOrLines) {
    EXPECT_FALSE(review_step({"a"}, 0, {}));
    EXPECT_FALSE(review_step({}, 0, kUp));
}

}  // namespace
}  // namespace orlune
