// The map strip's height between runs.
#include <gtest/gtest.h>

#include "app/store/map_strip_height.h"

namespace orlune {
namespace {

TEST(MapStripHeight, RoundTripsAndRefusesWhatNoPanelHolds) {
    // 212.4 comes back as 212, without its fraction. The minimum height itself is accepted.
    EXPECT_EQ(read_map_strip_height(write_map_strip_height(212.4f)), 212.0f);
    EXPECT_EQ(read_map_strip_height(write_map_strip_height(kMapStripMinHeight)), kMapStripMinHeight);
    // An empty text, a non-object, a string value, a height too small or too large, and a wrong
    // key all read as no height.
    for (const char* text : {"", "[]", R"({"hauteur":"200"})", R"({"hauteur":12})", R"({"hauteur":1e9})",
                             R"({"height":200})"}) {
        EXPECT_EQ(read_map_strip_height(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace orlune
