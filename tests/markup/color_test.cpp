/*
 * Tests the colour helpers. The helpers covered are hex parsing, alpha setting, an accent and a
 * text colour chosen by background luminance, darkening, blending, and hue-based palette colours.
 * Each case pins down the rounding and clamping rules, since the channels are 8-bit.
 */
#include "app/model/color.h"

#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace orlune {
namespace {

// Only '#' followed by exactly 3, 4, 6 or 8 hex digits is accepted, in either case. In the short
// forms each digit doubles: f becomes 255, 8 becomes 136 and a becomes 170. Signs, spaces and
// other forms give nullopt.
TEST(ParseCssColor, ReadsTheFourHexForms) {
    struct Case {
        std::string text;
        std::optional<Color> expected;
    };
    const Case cases[] = {
        {"#f80", Color{255, 136, 0, 255}},
        {"#F80a", Color{255, 136, 0, 170}},
        {"#c0ffee", Color{192, 255, 238, 255}},
        {"#C0FFEE80", Color{192, 255, 238, 128}},
        {"#000", Color{0, 0, 0, 255}},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"c0ffee", std::nullopt},
        {"#c0ffe", std::nullopt},
        {"#1234567", std::nullopt},
        {"#c0ffeeff0", std::nullopt},
        {"#ggg", std::nullopt},
        {"#+ff", std::nullopt},
        {" #fff", std::nullopt},
        {"#fff ", std::nullopt},
        {"rgb(1,2,3)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_css_color(c.text), c.expected) << '"' << c.text << '"';
}

// Alpha is the factor × 255, rounded and clamped: 0.7 × 255 = 178.5 gives 179. NaN gives 0.
TEST(WithAlpha, KeepsRgbAndSetsClampedRoundedAlpha) {
    const Color base{10, 20, 30, 7};
    EXPECT_EQ(with_alpha(base, 0.5f), (Color{10, 20, 30, 128}));
    EXPECT_EQ(with_alpha(base, 0.7f), (Color{10, 20, 30, 179}));
    EXPECT_EQ(with_alpha(base, -1.0f), (Color{10, 20, 30, 0}));
    EXPECT_EQ(with_alpha(base, 3.0f), (Color{10, 20, 30, 255}));
    EXPECT_EQ(with_alpha(base, std::nanf("")), (Color{10, 20, 30, 0}));
}

TEST(AccentColor, FollowsBackgroundLuminance) {
    // One bright accent is chosen for dark backgrounds and one dark accent for light backgrounds.
    const Color on_dark{63, 208, 160, 255};
    const Color on_light{10, 96, 72, 255};
    EXPECT_EQ(accent_color(Color{26, 26, 26, 255}), on_dark);
    EXPECT_EQ(accent_color(Color{255, 255, 255, 255}), on_light);
    // Green weighs most: L = 127.3 and 128.0 on either side of the threshold.
    EXPECT_EQ(accent_color(Color{0, 178, 0, 255}), on_dark);
    EXPECT_EQ(accent_color(Color{0, 179, 0, 255}), on_light);
    // Only red, green and blue count.
    EXPECT_EQ(accent_color(Color{255, 255, 255, 0}), on_light);
}

// White is kept on backgrounds where it reads. Otherwise the theme's foreground is used, made
// opaque. A foreground too light for a light background is replaced by near-black {26, 26, 26}.
TEST(ToolkitText, StaysWhiteWhereItReadsElseTakesTheThemesTextColour) {
    struct Case {
        Color background;
        Color foreground;
        Color text;
    };
    const Color white{255, 255, 255, 255};
    const Case cases[] = {
        {{26, 26, 26, 255}, {224, 224, 224, 255}, white},      // the default dark theme: the preset as it is
        {{40, 60, 120, 255}, {20, 20, 20, 255}, white},        // dark blue: white still reads
        {{244, 240, 230, 255}, {40, 36, 30, 255}, {40, 36, 30, 255}},  // a light theme's own dark text
        {{244, 240, 230, 255}, {40, 36, 30, 128}, {40, 36, 30, 255}},  // opaque, as labels are
        {{244, 240, 230, 255}, {250, 250, 250, 255}, {26, 26, 26, 255}},  // light on light: near-black
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.background.r) << "," << int(c.background.g) << ","
                                          << int(c.background.b));
        EXPECT_EQ(toolkit_text_on(c.background, c.foreground), c.text);
    }
}

// Unlike scaled_color, halves round up: 101 × 0.5 = 50.5 gives 51. The factor is held to 0–1, so
// 2.0 leaves the colour unchanged, and alpha becomes 255.
TEST(Darken, ScalesRgbRoundsHalfUpAndIsOpaque) {
    EXPECT_EQ(darken(Color{255, 101, 0, 40}, 0.5f), (Color{128, 51, 0, 255}));
    EXPECT_EQ(darken(Color{63, 208, 160, 255}, 0.0f), (Color{0, 0, 0, 255}));
    EXPECT_EQ(darken(Color{63, 208, 160, 10}, 2.0f), (Color{63, 208, 160, 255}));
    EXPECT_EQ(darken(Color{63, 208, 160, 10}, -1.0f), (Color{0, 0, 0, 255}));
}

// Each channel is a + t(b − a), rounded half up: 30 + 0.25 × 30 = 37.5 gives 38. t is clamped to
// 0–1, and alpha blends too.
TEST(LerpColor, BlendsAllFourChannelsWithClampedFactor) {
    const Color a{10, 20, 30, 40};
    const Color b{20, 40, 60, 80};
    EXPECT_EQ(lerp_color(a, b, 0.25f), (Color{13, 25, 38, 50}));
    EXPECT_EQ(lerp_color(a, b, -1.0f), a);
    EXPECT_EQ(lerp_color(a, b, 5.0f), b);
    EXPECT_EQ(lerp_color(b, a, 0.5f), (Color{15, 30, 45, 60}));
    EXPECT_EQ(lerp_color(Color{0, 0, 0, 0}, Color{255, 255, 255, 255}, 0.5f), (Color{128, 128, 128, 128}));
}

// Hue k/6 steps through the six primaries and secondaries. Saturation 0.85 lifts the low channels
// to 255 × 0.15 = 38.25, which gives 38.
TEST(HsvColor, GivesTheSixPaletteColours) {
    const Color expected[] = {{255, 38, 38, 255},  {255, 255, 38, 255}, {38, 255, 38, 255},
                              {38, 255, 255, 255}, {38, 38, 255, 255},  {255, 38, 255, 255}};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(hsv_color(static_cast<float>(k) / 6.0f, 0.85f, 1.0f), expected[k]) << k;
}

// Only the fractional part of the hue counts, so −0.75 acts as 0.25 and a hue just under 1 gives
// red. Zero saturation gives grey at value × 255, so 127.5 gives 128.
TEST(HsvColor, UsesOnlyTheFractionalTurn) {
    EXPECT_EQ(hsv_color(1.25f, 0.9f, 1.0f), hsv_color(0.25f, 0.9f, 1.0f));
    EXPECT_EQ(hsv_color(-0.75f, 0.9f, 1.0f), hsv_color(0.25f, 0.9f, 1.0f));
    EXPECT_EQ(hsv_color(0.9999999f, 1.0f, 1.0f), (Color{255, 0, 0, 255}));
    EXPECT_EQ(hsv_color(0.4f, 0.0f, 0.5f), (Color{128, 128, 128, 255}));
}

}  // namespace
}  // namespace orlune
