#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/banner/crescent_mask.h"

namespace orlune {
namespace {

// The crescent is drawn as solid as the sun icons beside it (about a third
// of their box is ink), as tall as their box and centred in it; the thin
// outline of the symbol fonts inked a tenth of its box.
TEST(CrescentMask, FilledAsTallAsTheBoxAndCentredInIt) {
    struct Case {
        int width;
        int height;
    };
    const Case cases[] = {{10, 10}, {15, 15}, {16, 15}, {22, 22}, {33, 32}, {20, 28}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const GlyphMask mask = crescent_mask(c.width, c.height);
        ASSERT_EQ(mask.alpha.size(), static_cast<std::size_t>(c.width * c.height));
        constexpr unsigned char kInk = 96;
        int top = c.height;
        int bottom = -1;
        int left = c.width;
        int right = -1;
        double coverage = 0.0;
        int widest_solid = 0;
        for (int y = 0; y < c.height; ++y) {
            int solid = 0;
            for (int x = 0; x < c.width; ++x) {
                const unsigned char a = mask.at(x, y);
                coverage += a / 255.0;
                solid = a >= 224 ? solid + 1 : 0;
                widest_solid = std::max(widest_solid, solid);
                if (a < kInk) continue;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        // As tall as the box, whatever its width.
        const int tall = std::min(c.height, c.width);
        EXPECT_LE(top, (c.height - tall) / 2);
        EXPECT_GE(bottom, (c.height + tall) / 2 - 1);
        // Centred across: the gaps either side differ by one pixel at most.
        EXPECT_LE(std::abs(left - (c.width - 1 - right)), 1);
        // Filled, not drawn as a line.
        EXPECT_GE(coverage / (c.width * c.height), 0.28);
        EXPECT_GE(widest_solid * 4, std::min(c.width, c.height));
    }
}

TEST(CrescentMask, AnEmptyBoxHasNoPixels) {
    EXPECT_TRUE(crescent_mask(0, 15).alpha.empty());
    EXPECT_TRUE(crescent_mask(15, -1).alpha.empty());
}

}  // namespace
}  // namespace orlune
