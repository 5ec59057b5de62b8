/*
 * Checks how a block's clock becomes timing values: converge ranks, the per-rank stagger and the
 * longer period it causes, easing curves, cycle counting and the finished rule. anim_timing takes
 * the spec, the largest rank from anim_max_rank, the start time and the frame time, and its P, d,
 * t, u, p and E fields are read directly. anim_finished must agree with the period P, which the
 * stagger test checks on both sides of its boundary.
 */
#include <gtest/gtest.h>

#include "anim_fixture.h"

namespace orlune {
namespace {

using proto::AnimationType;
using proto::AnimEasing;
using proto::AnimSplit;
using namespace orlune::test;

TEST(AnimTiming, ConvergeRanksForBothSplits) {
    struct Case {
        AnimSplit split;
        std::size_t n;
        std::vector<std::size_t> ranks;
    };
    // For Halves, the rank is the distance to the nearer end, min(i, n − 1 − i). Alternate orders
    // glyphs differently: with five glyphs the last one takes rank 4.
    const Case cases[] = {
        {AnimSplit::Halves, 5, {0, 1, 2, 1, 0}},
        {AnimSplit::Alternate, 5, {0, 3, 2, 1, 4}},
        {AnimSplit::Halves, 4, {0, 1, 1, 0}},
        {AnimSplit::Alternate, 4, {0, 2, 2, 0}},
        {AnimSplit::Halves, 1, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n);
        std::vector<std::size_t> ranks;
        for (std::size_t i = 0; i < c.n; ++i) ranks.push_back(converge_rank(c.split, i, c.n));
        EXPECT_EQ(ranks, c.ranks);
    }
}

TEST(AnimTiming, MaxRankOverLinesCountsVisibleCharacters) {
    // Only visible characters count: the markup line has two, so "abcde" sets the maximum. Blocks
    // with no lines, or with only empty lines, give 0.
    auto spec = block(AnimationType::Converge, {"abcde", "&CLR[#f00]ab&ECL"});
    EXPECT_EQ(anim_max_rank(kFg, spec), 2u);
    spec.params.split = AnimSplit::Alternate;
    EXPECT_EQ(anim_max_rank(kFg, spec), 4u);
    EXPECT_EQ(anim_max_rank(kFg, block(AnimationType::Converge, {})), 0u);
    EXPECT_EQ(anim_max_rank(kFg, block(AnimationType::Converge, {"", ""})), 0u);
}

TEST(AnimTiming, ConvergeStaggerIsCappedAtSixTenthsOfTheCycle) {
    struct Case {
        std::uint32_t stagger_ms;
        double period;
        double per_rank;
    };
    // Ranks 0, 3, 2, 1, 4: R = 4, D = 1 s.
    const Case cases[] = {
        {0, 1.0, 0.0},
        {40, 1.16, 0.04},
        {150, 1.6, 0.15},
        {1000, 1.6, 0.15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stagger_ms);
        auto spec = block(AnimationType::Converge, {"abcde"});
        spec.params.split = AnimSplit::Alternate;
        spec.params.stagger_ms = c.stagger_ms;
        const auto t = anim_timing(spec, 4, 0.0, 0.1);
        EXPECT_NEAR(t.P, c.period, 1e-9);
        EXPECT_NEAR(t.d, c.per_rank, 1e-9);
        EXPECT_FALSE(anim_finished(kFg, spec, c.period - 1e-6));
        EXPECT_TRUE(anim_finished(kFg, spec, c.period));
    }
}

TEST(AnimTiming, StaggerOnlyCountsForConverge) {
    auto spec = block(AnimationType::Fade, {"abcde"});
    spec.params.stagger_ms = 500;
    // Fade ignores the 500 ms stagger, so P stays at the one-second duration.
    EXPECT_DOUBLE_EQ(anim_timing(spec, 4, 0.0, 0.0).P, 1.0);
}

TEST(AnimTiming, WithoutStaggerEveryGlyphConvergesTogether) {
    auto spec = block(AnimationType::Converge, {"abcdef"});
    const auto glyphs = frame_at(spec, 0.5);
    ASSERT_EQ(glyphs.size(), 6u);
    // Linear easing at half the cycle: every glyph is half-way from its start.
    for (std::size_t i = 0; i < 6; ++i) {
        const float rest = kCw * static_cast<float>(i);
        // The left half starts one cell past the left edge; the right half starts at the column's
        // right edge, x = 400.
        const float start = i < 3 ? -kCw : 400.0f;
        EXPECT_NEAR(glyphs[i].x, start + (rest - start) * 0.5f, 1e-3) << i;
    }
}

TEST(AnimTiming, EasingValues) {
    struct Case {
        AnimEasing easing;
        double x;
        double y;
    };
    // Linear clamps input to [0, 1]. EaseOut matches 1 − (1 − x)²: 0.1 gives 0.19. EaseInOut
    // matches 2x² below half and 1 − 2(1 − x)² above it: 0.25 gives 0.125.
    const Case cases[] = {
        {AnimEasing::Linear, 0.25, 0.25},   {AnimEasing::Linear, -1.0, 0.0},    {AnimEasing::Linear, 2.0, 1.0},
        {AnimEasing::EaseOut, 0.5, 0.75},   {AnimEasing::EaseOut, 0.1, 0.19},   {AnimEasing::EaseOut, 1.0, 1.0},
        {AnimEasing::EaseInOut, 0.25, 0.125}, {AnimEasing::EaseInOut, 0.5, 0.5}, {AnimEasing::EaseInOut, 0.75, 0.875},
        {AnimEasing::EaseInOut, 0.0, 0.0},  {AnimEasing::EaseInOut, 1.5, 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(apply_easing(c.easing, c.x), c.y, 1e-12) << static_cast<int>(c.easing) << " at " << c.x;
    }
}

TEST(AnimTiming, CyclesAndTheEndState) {
    auto spec = block(AnimationType::Fade, {"a"}, 500, 2);
    // D = 0.5 s, started at 10. At 10.75, 0.75 s have elapsed, which is 0.25 s into the second
    // cycle: t = 0.25 and u = 0.5.
    auto t = anim_timing(spec, 0, 10.0, 10.75);  // second cycle, half-way
    EXPECT_FALSE(t.finished);
    EXPECT_NEAR(t.t, 0.25, 1e-9);
    EXPECT_NEAR(t.u, 0.5, 1e-9);
    // 1.0 s is exactly two cycles, so the block is finished and t is held at D.
    t = anim_timing(spec, 0, 10.0, 11.0);
    EXPECT_TRUE(t.finished);
    EXPECT_DOUBLE_EQ(t.t, 0.5);  // the end state
    EXPECT_DOUBLE_EQ(t.p, 1.0);
    // Frame times before the start count as the start.
    EXPECT_DOUBLE_EQ(anim_timing(spec, 0, 10.0, 9.0).E, 0.0);
}

TEST(AnimTiming, FinishedRule) {
    // None is finished at once, and cycles = 0 never finishes. Otherwise the block finishes at
    // exactly cycles × D.
    EXPECT_TRUE(anim_finished(kFg, block(AnimationType::None, {"a"}, 1000, 0), 0.0));
    EXPECT_FALSE(anim_finished(kFg, block(AnimationType::Wave, {"a"}, 1000, 0), 1e9));
    EXPECT_FALSE(anim_finished(kFg, block(AnimationType::Wave, {"a"}, 1000, 3), 2.999));
    EXPECT_TRUE(anim_finished(kFg, block(AnimationType::Wave, {"a"}, 1000, 3), 3.0));
    // A zero duration counts as one millisecond.
    EXPECT_TRUE(anim_finished(kFg, block(AnimationType::Wave, {"a"}, 0, 1), 0.001));
    EXPECT_FALSE(anim_finished(kFg, block(AnimationType::Wave, {"a"}, 0, 1), 0.0009));
}

}  // namespace
}  // namespace orlune
