/*
 * Drives the fixture's frame_at through each animation type and checks the glyphs one frame
 * yields: which characters are drawn, where, and in what colour, at chosen moments of a one-second
 * cycle. The fixture gives every character one 10 by 20 cell in a 400-point column, so expected
 * positions are whole multiples of kCw and kRh. The last two tests call anim_geometry directly.
 * They check row counts, the box's column count and the block's size, with and without a border or
 * a header.
 */
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "app/anim/anim_hash.h"

namespace orlune {
namespace {

using proto::AnimationType;
using namespace orlune::test;

// The visible count behaves like n × t rounded down: 4 × 0.999 = 3.996 shows three characters, and
// only t = 1 shows all four.
TEST(AnimFrame, TypewriterShowsNothingAtTheStartAndEverythingAtTheEnd) {
    const auto spec = block(AnimationType::Typewriter, {"abcd"});
    EXPECT_TRUE(frame_at(spec, 0.0).empty());
    EXPECT_EQ(chars_of(frame_at(spec, 0.5)), U"ab");
    EXPECT_EQ(chars_of(frame_at(spec, 0.999)), U"abc");
    EXPECT_EQ(chars_of(frame_at(spec, 1.0)), U"abcd");
}

// Spaces are drawn as they are, in the foreground colour. Every other glyph starts as a scramble
// drawn from kDecodeAlphabet at alpha 140.
TEST(AnimFrame, DecodeKeepsSpacesAndSettlesGlyphByGlyph) {
    const auto spec = block(AnimationType::Decode, {"ab cd"});
    const std::u32string alphabet(kDecodeAlphabet);
    const auto first = frame_at(spec, 0.0);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[2].ch, U' ');
    EXPECT_EQ(first[2].color, kFg);
    for (std::size_t i : {0u, 1u, 3u, 4u}) {
        EXPECT_NE(alphabet.find(first[i].ch), std::u32string::npos) << i;
        EXPECT_EQ(first[i].color, with_alpha(kFg, 140.0f / 255.0f)) << i;
    }
    // Glyph i settles once t reaches (i + 1) / n of the cycle; the last at D.
    const auto late = frame_at(spec, 0.999);
    EXPECT_EQ(late[0].ch, U'a');
    EXPECT_EQ(late[3].ch, U'c');
    EXPECT_NE(alphabet.find(late[4].ch), std::u32string::npos);
    EXPECT_EQ(chars_of(frame_at(spec, 1.0)), U"ab cd");
    // The scramble follows the fixed hash of the twentieth-of-a-second tick.
    const std::uint32_t s20 = anim_tick(0.0, 20.0);
    // The scramble index is the hash of (tick XOR glyph index) × kPhi, scaled by 42 and reduced
    // mod 42.
    EXPECT_EQ(first[1].ch, alphabet[static_cast<std::size_t>(unit_hash((s20 ^ 1u) * kPhi) * 42) % 42]);
    // Both moments fall in tick floor(20 × E) = 0, and neither reaches 0.2 where the first glyph
    // settles, so the scramble must be identical.
    EXPECT_EQ(chars_of(frame_at(spec, 0.01)), chars_of(frame_at(spec, 0.04)));
}

TEST(AnimFrame, BlinkIsVisibleInTheFirstFourTenths) {
    // cycles = 0 keeps the block running, so the visibility pattern can be sampled across the
    // cycle: drawn before 0.4, hidden on [0.4, 0.8), and drawn again from 0.8.
    const auto spec = block(AnimationType::Blink, {"ab"}, 1000, 0);
    struct Case {
        double at;
        std::size_t drawn;
    };
    for (const Case c : {Case{0.0, 2}, Case{0.39, 2}, Case{0.4, 0}, Case{0.79, 0}, Case{0.8, 2}}) {
        EXPECT_EQ(frame_at(spec, c.at).size(), c.drawn) << c.at;
    }
}

// At t = 0 the wipe value is 10 × 0 − 2 = −2, so no glyph has turned. At t = 1 it is 8, which
// exceeds every index up to 5.
TEST(AnimFrame, ColorWipeGoesFromTheFromColourToTheToColour) {
    auto spec = block(AnimationType::ColorWipe, {"abcdef"});
    spec.params.color_from = "#ff0000";
    spec.params.color_to = "#0000ff";
    for (const auto& g : frame_at(spec, 0.0)) EXPECT_EQ(g.color, (Color{255, 0, 0, 255}));
    for (const auto& g : frame_at(spec, 1.0)) EXPECT_EQ(g.color, (Color{0, 0, 255, 255}));
    // Half-way: (6 + 4) × 0.5 − 2 = 3 > i for the first three.
    const auto mid = frame_at(spec, 0.5);
    EXPECT_EQ(mid[2].color, (Color{0, 0, 255, 255}));
    EXPECT_EQ(mid[3].color, (Color{255, 0, 0, 255}));
}

// Five seconds is well past the single one-second cycle. Right alignment in 400 points puts the
// two-cell "ab" at 380 and 390 and the one-cell "c" at 390. The markup adds no glyphs and only
// colours "c" green.
TEST(AnimFrame, EveryTypeRestsWhereTheTextIsOnceFinished) {
    // At the end state the moving effects have brought every glyph home;
    // the ones that run on the clock are left out.
    for (auto type : {AnimationType::None, AnimationType::Converge, AnimationType::Typewriter, AnimationType::Fade,
                      AnimationType::Slide, AnimationType::Bounce, AnimationType::Rise, AnimationType::Decode,
                      AnimationType::Gather}) {
        SCOPED_TRACE(static_cast<int>(type));
        auto spec = block(type, {"ab", "&CLR[#0f0]c&ECL"});
        spec.zone.align = proto::AnimAlign::Right;
        const auto glyphs = frame_at(spec, 5.0);
        ASSERT_EQ(glyphs.size(), 3u);
        EXPECT_FLOAT_EQ(glyphs[0].x, 380.0f);
        EXPECT_FLOAT_EQ(glyphs[1].x, 390.0f);
        EXPECT_FLOAT_EQ(glyphs[2].x, 390.0f);
        EXPECT_NEAR(glyphs[0].y, 0.0f, 1e-3);
        EXPECT_NEAR(glyphs[2].y, kRh, 1e-3);
        EXPECT_EQ(glyphs[0].color, kFg);
        EXPECT_EQ(glyphs[2].color, (Color{0, 255, 0, 255}));
    }
}

TEST(AnimFrame, MovingEffectsAtTheirStart) {
    // Unboxed, 400 wide, line "ab" at the left: rest x 0 and 10.
    struct Case {
        AnimationType type;
        double at;
        float x0;
        float y0;
        std::uint8_t alpha0;
    };
    // Start positions: Slide begins a full column width to the left, Rise begins 1.2 rows below
    // and invisible, and Scroll begins at the right edge. Converge sends the left half in from one
    // cell past the left edge. Fade's alpha at half-way is 127.5, which rounds to 128.
    const Case cases[] = {
        {AnimationType::Slide, 0.0, -400.0f, 0.0f, 255},
        {AnimationType::Fade, 0.0, 0.0f, 0.0f, 0},
        {AnimationType::Fade, 0.5, 0.0f, 0.0f, 128},
        {AnimationType::Rise, 0.0, 0.0f, 1.2f * kRh, 0},
        {AnimationType::Scroll, 0.0, 400.0f, 0.0f, 255},
        {AnimationType::Scroll, 0.5, 190.0f, 0.0f, 255},
        {AnimationType::Wave, 0.0, 0.0f, 0.0f, 255},
        {AnimationType::Converge, 0.0, -kCw, 0.0f, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " at " << c.at);
        const auto glyphs = frame_at(block(c.type, {"ab"}), c.at);
        ASSERT_FALSE(glyphs.empty());
        EXPECT_NEAR(glyphs[0].x, c.x0, 1e-3);
        EXPECT_NEAR(glyphs[0].y, c.y0, 1e-3);
        EXPECT_EQ(glyphs[0].color.a, c.alpha0);
    }
}

TEST(AnimFrame, BounceHidesAGlyphUntilItsTurnAndFollowsTheCurve) {
    const auto spec = block(AnimationType::Bounce, {"ab"});
    // Glyph 1 starts a quarter cycle late.
    EXPECT_EQ(frame_at(spec, 0.0).size(), 0u);
    EXPECT_EQ(frame_at(spec, 0.2).size(), 1u);
    EXPECT_DOUBLE_EQ(bounce_out(0.0), 0.0);
    EXPECT_NEAR(bounce_out(1.0), 1.0, 1e-12);
    // 0.5 falls in the segment offset by 1.5/2.75 and lifted by 0.75; 0.85 falls in the next one,
    // offset by 2.25/2.75 and lifted by 0.9375.
    EXPECT_NEAR(bounce_out(0.5), 7.5625 * (0.5 - 1.5 / 2.75) * (0.5 - 1.5 / 2.75) + 0.75, 1e-12);
    EXPECT_NEAR(bounce_out(0.85), 7.5625 * (0.85 - 2.25 / 2.75) * (0.85 - 2.25 / 2.75) + 0.9375, 1e-12);
    // q = 0.5 for glyph 0 at t = 0.25: 1.5 rows times what is left of the bounce.
    EXPECT_NEAR(frame_at(spec, 0.25)[0].y, -(1.0 - bounce_out(0.5)) * 1.5 * kRh, 1e-3);
}

TEST(AnimFrame, NeonAndFlickerDependOnlyOnTheTwelfthOfASecond) {
    auto spec = block(AnimationType::Flicker, {"abcdefgh"}, 1000, 0);
    spec.params.colors = {"#f00", "#0f0", "#00f"};
    const auto a = frame_at(spec, 1.0);
    const auto b = frame_at(spec, 1.08);  // same tick: floor(12 E) = 12
    const std::vector<Color> palette{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].color, b[i].color);
        const double h = unit_hash((anim_tick(1.0, 12.0) ^ static_cast<std::uint32_t>(i)) * kPhi);
        // Each glyph's colour index is floor(3 × h) mod 3, where h is the hash of the tick XOR its
        // index. Colour therefore changes only when the twelfth-of-a-second tick changes.
        EXPECT_EQ(a[i].color, palette[static_cast<std::size_t>(3 * h) % 3]);
    }
    spec.animation = AnimationType::Neon;
    // Neon glyphs are either dimmed to alpha 89 or drawn fully opaque, never anything in between.
    for (const auto& g : frame_at(spec, 2.0)) EXPECT_TRUE(g.color.a == 89 || g.color.a == 255);
}

TEST(AnimFrame, ConvergeFromColourAndFadeIn) {
    auto spec = block(AnimationType::Converge, {"ab"});
    spec.params.color_from = "#000000";
    spec.params.fade_in = true;
    const auto glyphs = frame_at(spec, 0.5);
    // At half-way, black mixed toward the foreground's 224 gives 112 in each channel, and fade_in
    // gives alpha 128.
    EXPECT_EQ(glyphs[0].color, (Color{112, 112, 112, 128}));
}

TEST(AnimGeometry, RowsAndBoxSize) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::optional<std::string> header;
        bool border;
        std::uint32_t width;
        float available;
        std::size_t rows;
        std::size_t cols;
        float block_w;
        float block_h;
    };
    // An empty block still takes one row, a header adds one, and an empty header counts as none. A
    // border adds a row above and below, and a cell on each side: 30 columns give (30 + 2) × 10 =
    // 320. The column count is capped at floor(255 / 10) − 2 = 23. A boxed block is at least one
    // column wide, even when the result is wider than the space available. An unboxed block takes
    // the full width available, but never less than one cell.
    const Case cases[] = {
        {"empty block", {}, std::nullopt, false, 0, 400, 1, 0, 400, kRh},
        {"header only", {}, "Titre", false, 0, 400, 2, 0, 400, 2 * kRh},
        {"empty header counts as none", {"a"}, "", false, 0, 400, 1, 0, 400, kRh},
        {"header only, boxed", {}, "Titre", true, 30, 400, 2, 30, 320, 4 * kRh},
        {"boxed, width caps", {"a", "b"}, std::nullopt, true, 8, 400, 2, 8, 100, 4 * kRh},
        {"boxed, column caps", {"a"}, std::nullopt, true, 80, 255, 1, 23, 250, 3 * kRh},
        {"boxed, width 0 is one cell", {"a"}, std::nullopt, true, 0, 400, 1, 1, 30, 3 * kRh},
        {"boxed, narrower than three cells", {"a"}, std::nullopt, true, 30, 25, 1, 1, 30, 3 * kRh},
        {"boxed, no room", {"a"}, std::nullopt, true, 30, 0, 1, 1, 30, 3 * kRh},
        {"unboxed, narrower than a space", {"a"}, std::nullopt, false, 0, 4, 1, 0, kCw, kRh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto spec = block(AnimationType::None, c.lines);
        spec.header = c.header;
        spec.zone.border = c.border;
        spec.zone.width = c.width;
        const auto g = anim_geometry(spec, c.available, kCw, kCw, kRh);
        EXPECT_EQ(g.rows, c.rows);
        // cols is only checked for boxed blocks.
        if (c.border) {
            EXPECT_EQ(g.cols, c.cols);
        }
        EXPECT_FLOAT_EQ(g.width, c.block_w);
        EXPECT_FLOAT_EQ(g.height, c.block_h);
    }
}

TEST(AnimGeometry, BoxedLinesStartInsideTheFrameAndBelowTheHeader) {
    auto spec = block(AnimationType::None, {"ab"});
    spec.header = "Titre";
    spec.zone.border = true;
    spec.zone.width = 10;
    spec.zone.align = proto::AnimAlign::Center;
    const auto glyphs = frame_at(spec, 0.0);
    // Inner area: one cell right, one row down; 10 cells wide, line 2 wide.
    EXPECT_FLOAT_EQ(glyphs[0].x, kCw + 4 * kCw);
    EXPECT_FLOAT_EQ(glyphs[0].y, 2 * kRh);
}

}  // namespace
}  // namespace orlune
