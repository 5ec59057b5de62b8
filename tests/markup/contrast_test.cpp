// Every text the client draws itself reads at 4.5:1 in the dark and the
// light theme; a server's colour reads at 3:1 wherever it lands.
#include <gtest/gtest.h>

#include "app/alarm/alarm_banner.h"
#include "app/markup/layout_from_markup.h"
#include "app/markup/markup_style.h"
#include "app/model/contrast.h"
#include "app/model/theme_palette.h"

namespace orlune {
namespace {

struct Theme {
    const char* name;
    Color background;
    Color foreground;
};
// The client's own theme and the demo world's two.
const Theme kThemes[] = {
    {"défaut", {26, 26, 26, 255}, {224, 224, 224, 255}},
    {"sombre", {0x1a, 0x1a, 0x1a, 255}, {0xe0, 0xe0, 0xe0, 255}},
    {"clair", {0xf4, 0xf1, 0xea, 255}, {0x20, 0x20, 0x20, 255}},
};

TEST(Contrast, RatiosAsWcagMeasuresThem) {
    EXPECT_NEAR(contrast_ratio({0, 0, 0, 255}, {255, 255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio({255, 255, 255, 255}, {0, 0, 0, 255}), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio({119, 119, 119, 255}, {255, 255, 255, 255}), 4.48, 0.01);
    // The welcome button of the light theme as it was: accent on the dark fill.
    EXPECT_NEAR(contrast_ratio({10, 96, 72, 255}, {28, 34, 32, 255}), 2.1, 0.05);
    // A translucent text is seen blended over what it is drawn on.
    EXPECT_NEAR(contrast_ratio({255, 255, 255, 0}, {26, 26, 26, 255}), 1.0, 1e-9);
}

TEST(Contrast, EveryClientTextReadsInEveryTheme) {
    for (const Theme& theme : kThemes) {
        const ThemePalette palette = theme_palette(theme.background, theme.foreground);
        for (const TextOnFill& pair : text_pairs(palette)) {
            EXPECT_GE(contrast_ratio(pair.text, pair.fill), kTextContrast) << theme.name << " : " << pair.name;
        }
    }
    // The alarm banner's ink and its pulsing amber, whatever the theme.
    for (float a : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        EXPECT_GE(contrast_ratio(kAlarmInk, alarm_drawn_fill(a)), kTextContrast) << "alarme " << a;
    }
}

TEST(Contrast, ServerColoursKeepTheirHueAndReachThreeToOne) {
    struct Case {
        const char* colour;
        Color background;
    };
    const Color dark{0x1a, 0x1a, 0x1a, 255};
    const Color light{0xf4, 0xf1, 0xea, 255};
    const Case cases[] = {
        {"#ffff00", light},  // yellow meant for a dark background: 1.1:1
        {"#7fdbff", light},  // pale blue
        {"#ff8800", light},  // orange
        {"#00008b", dark},   // dark blue meant for a light background
        {"#780f07", dark},   // dark red
        {"#808080", {128, 128, 128, 255}},  // grey on the same grey
        {"#ff000080", light},               // translucent red
    };
    for (const Case& c : cases) {
        const Color sent = *parse_css_color(c.colour);
        const Color shown = with_min_contrast(sent, c.background, kServerColorContrast);
        EXPECT_GE(contrast_ratio(shown, c.background), kServerColorContrast) << c.colour;
        // Hue kept: each channel moved the same fraction toward white or black,
        // so the channels keep their order.
        auto order = [](Color x) { return (x.r >= x.g) * 4 + (x.g >= x.b) * 2 + (x.r >= x.b); };
        if (sent.r != sent.g || sent.g != sent.b) {
            EXPECT_EQ(order(shown), order(sent)) << c.colour;
        }
    }
    // A colour that reads already is left as sent.
    EXPECT_EQ(with_min_contrast({255, 255, 0, 255}, dark, kServerColorContrast), (Color{255, 255, 0, 255}));

    // Through the markup: the run takes the readable colour, against its own
    // background when it has one.
    LayoutJob job;
    MarkupStyle style{15.0f, {0x20, 0x20, 0x20, 255}, light};
    fill_layout_job_from_texts(style, "&CLR[#ffff00]or&ECL &CLR[#ffff00|bg:#000000]nuit&ECL", job);
    ASSERT_EQ(job.runs.size(), 3u);
    EXPECT_GE(contrast_ratio(job.runs[0].color, light), kServerColorContrast);
    EXPECT_EQ(job.runs[2].color, (Color{255, 255, 0, 255}));
    // Without a background the colours are taken as sent.
    LayoutJob raw;
    fill_layout_job_from_texts(MarkupStyle{}, "&CLR[#ffff00]or&ECL", raw);
    EXPECT_EQ(raw.runs[0].color, (Color{255, 255, 0, 255}));
}

}  // namespace
}  // namespace orlune
