/*
 * Checks that markup_style reads the font size and foreground from ClientApp: a fresh app yields
 * MarkupStyle's defaults, and fields changed on the app show on the next call.
 */
#include "app/gui/client_markup_style.h"

#include <gtest/gtest.h>

namespace orlune {
namespace {

TEST(MarkupStyle, FollowsTheClientTheme) {
    ClientApp app(Platform{});
    const MarkupStyle before = markup_style(app);
    EXPECT_EQ(before.font_size, MarkupStyle{}.font_size);
    EXPECT_EQ(before.foreground, MarkupStyle{}.foreground);

    app.font_size = 21.0f;
    app.foreground_color = Color{1, 2, 3, 255};
    const MarkupStyle after = markup_style(app);
    EXPECT_EQ(after.font_size, 21.0f);
    EXPECT_EQ(after.foreground, (Color{1, 2, 3, 255}));
}

}  // namespace
}  // namespace orlune
