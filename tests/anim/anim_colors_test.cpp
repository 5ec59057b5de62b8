/*
 * Checks how the animation code chooses and mixes colours. anim_colors reads the palette and the
 * from and to colours out of the AnimParams strings, dropping entries that do not parse, and falls
 * back to the built-in six-hue palette when nothing usable is left. palette_blend, lerp_color,
 * with_alpha and hsv_color mix colours with rounding that is pinned to exact channel values here.
 * unit_hash and anim_tick give the repeatable fractions and ticks that the scrambling and
 * flickering effects draw from. Expected values are traced by hand, so any change to rounding or
 * to the fallback order shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "app/anim/anim_hash.h"

namespace orlune {
namespace {

using namespace orlune::test;

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kWhite{255, 255, 255, 255};

TEST(AnimColors, DefaultPaletteIsSixHues) {
    // The hues run red, yellow, green, cyan, blue, magenta, and every channel is pinned exactly,
    // so any change to the default palette must update this array.
    const std::array<Color, 6> expected{{{255, 38, 38, 255},
                                         {255, 255, 38, 255},
                                         {38, 255, 38, 255},
                                         {38, 255, 255, 255},
                                         {38, 38, 255, 255},
                                         {255, 38, 255, 255}}};
    EXPECT_EQ(default_anim_palette(), expected);
}

TEST(AnimColors, PaletteFallbacks) {
    using Opt = std::optional<std::string>;
    const auto defaults = default_anim_palette();
    const std::vector<Color> six(defaults.begin(), defaults.end());
    struct Case {
        const char* name;
        std::vector<std::string> colors;
        Opt from;
        Opt to;
        std::vector<Color> palette;
    };
    // The order the cases trace: two or more entries that parse win outright; otherwise a from/to
    // pair wins, but only if both sides parse; otherwise a single parsed entry; otherwise the six
    // defaults. Entries that do not parse, such as "nope" or "#12", are dropped before counting.
    const Case cases[] = {
        {"two valid entries win over the pair", {"#f00", "nope", "#00f"}, "#0f0", "#fff", {kRed, kBlue}},
        {"one valid entry and a valid pair", {"#f00", "nope"}, "#0f0", "#00f", {kGreen, kBlue}},
        {"one valid entry, half a pair", {"#f00"}, "#0f0", "bleu", {kRed}},
        {"one valid entry, no pair", {"x", "#f00"}, std::nullopt, std::nullopt, {kRed}},
        {"only a pair", {}, "#0f0", "#00f", {kGreen, kBlue}},
        {"nothing valid", {"rouge", "#12"}, "#zzz", std::nullopt, six},
        {"nothing at all", {}, std::nullopt, std::nullopt, six},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        proto::AnimParams params;
        params.colors = c.colors;
        params.color_from = c.from;
        params.color_to = c.to;
        EXPECT_EQ(anim_colors(params, kFg).palette, c.palette);
    }
}

// An unparsable from falls back to the foreground and marks from_given false; a missing to falls
// back to white.
TEST(AnimColors, FromAndToFallBackToForegroundAndWhite) {
    proto::AnimParams params;
    params.color_from = "pas une couleur";
    auto colors = anim_colors(params, kFg);
    EXPECT_EQ(colors.from, kFg);
    EXPECT_EQ(colors.to, kWhite);
    EXPECT_FALSE(colors.from_given);
    params.color_from = "#f00";
    params.color_to = "#00f";
    colors = anim_colors(params, kFg);
    EXPECT_EQ(colors.from, kRed);
    EXPECT_EQ(colors.to, kBlue);
    EXPECT_TRUE(colors.from_given);
}

// With two colours, a position of 0.25 is half-way from red to blue, and 0.75 is half-way from
// blue back to red, because the palette wraps. 255 × 0.5 = 127.5 rounds to 128. A one-colour
// palette returns that colour at any position.
TEST(AnimColors, PaletteBlendWrapsFromLastToFirst) {
    const std::vector<Color> palette{kRed, kBlue};
    EXPECT_EQ(palette_blend(palette, 0.0), kRed);
    EXPECT_EQ(palette_blend(palette, 0.25), (Color{128, 0, 128, 255}));
    EXPECT_EQ(palette_blend(palette, 0.5), kBlue);
    EXPECT_EQ(palette_blend(palette, 0.75), (Color{128, 0, 128, 255}));
    EXPECT_EQ(palette_blend({kGreen}, 0.6), kGreen);
}

TEST(AnimColors, ColourHelpers) {
    // Halves round up: 255 × 0.5 gives 128, 100 × 0.5 gives 50, and 11 × 0.5 = 5.5 gives 6. The
    // alpha is mixed like the other channels, and a factor of 7 clamps to the end colour.
    EXPECT_EQ(lerp_color(Color{0, 0, 0, 0}, Color{255, 100, 11, 255}, 0.5f), (Color{128, 50, 6, 128}));
    EXPECT_EQ(lerp_color(kRed, kBlue, 7.0f), kBlue);
    EXPECT_EQ(with_alpha(Color{1, 2, 3, 4}, 0.5f), (Color{1, 2, 3, 128}));
    EXPECT_EQ(hsv_color(1.5f, 1.0f, 1.0f), (Color{0, 255, 255, 255}));
}

TEST(AnimHash, UnitHashOfFixedInputs) {
    // Worked out by hand: U(1): h = 0x85EBCA77, (0xEBCA77 ^ 0x42F5E) = 0xEFE529.
    struct Case {
        std::uint32_t x;
        std::uint32_t numerator;  // of 2^24
    };
    // Each expected value is a count of 2^24ths, so unit_hash returns a multiple of 1/16777216 in
    // [0, 1). An input of 0 hashes to exactly 0.
    const Case cases[] = {
        {0, 0}, {1, 0xEFE529}, {2, 0xD7CA52}, {kPhi, 1284130}, {12345, 7757772}, {0xFFFFFFFFu, 1136784},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(unit_hash(c.x), c.numerator / 16777216.0) << c.x;
    }
}

// Conversion truncates toward zero; negatives and NaN give 0, and values past the range saturate
// at 0xFFFFFFFF.
TEST(AnimHash, FloatsTruncateAndSaturate) {
    EXPECT_EQ(to_u32_saturated(3.99), 3u);
    EXPECT_EQ(to_u32_saturated(-2.5), 0u);
    EXPECT_EQ(to_u32_saturated(1e20), 0xFFFFFFFFu);
    EXPECT_EQ(to_u32_saturated(std::nan("")), 0u);
    // floor(12 E) × φ, modulo 2^32.
    EXPECT_EQ(anim_tick(0.2, 12.0), 2u * kPhi);
    EXPECT_EQ(anim_tick(0.05, 20.0), kPhi);
}

}  // namespace
}  // namespace orlune
