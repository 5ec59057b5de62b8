// A block at rest: its rows kept, and its box tall enough for its whole text
// once the rows wrap in a narrow column.
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "app/anim/anim_layout.h"

namespace orlune {
namespace {

using test::block;
using test::kCw;
using test::kRh;

TEST(AnimRest, TheBoxGrowsToHoldTheWrappedText) {
    proto::AnimSpec spec = block(proto::AnimationType::Fade, {"Bienvenue", "aux", "portails"});
    spec.header = "~ Orlune, la cité des portails ~";
    spec.zone.border = true;
    spec.zone.width = 40;
    struct Case {
        const char* name;
        bool border;
        float available;
        std::size_t wrapped_rows;  // what the rows take once wrapped at the inner width
        std::size_t rows;
        float height;
    };
    const Case cases[] = {
        // A wide column: nothing wraps, the box keeps its four rows.
        {"boxed, wide", true, 420, 4, 4, 6 * kRh},
        // A narrow one: the header takes three rows, the box six, so the
        // last line ("portails") stays above the bottom edge.
        {"boxed, narrow", true, 120, 6, 6, 8 * kRh},
        {"unboxed, narrow", false, 120, 6, 6, 6 * kRh},
        // Fewer rows than the block has (an empty line): never smaller.
        {"boxed, fewer", true, 420, 2, 4, 6 * kRh},
    };
    for (const Case& c : cases) {
        spec.zone.border = c.border;
        const AnimGeometry playing = anim_geometry(spec, c.available, kCw, kCw, kRh);
        const AnimGeometry rest = anim_rest_geometry(playing, c.wrapped_rows, kRh);
        EXPECT_EQ(rest.rows, c.rows) << c.name;
        EXPECT_FLOAT_EQ(rest.height, c.height) << c.name;
        // The text's last row ends inside the box's inner area.
        EXPECT_LE(rest.inner_y + static_cast<float>(c.wrapped_rows) * kRh,
                  rest.height - (rest.boxed ? kRh : 0.0f)) << c.name;
        EXPECT_EQ(rest.width, playing.width) << c.name;
    }
    EXPECT_EQ(anim_wrapped_rows(3 * kRh, kRh), 3u);
    EXPECT_EQ(anim_wrapped_rows(0.0f, kRh), 1u);
}

TEST(AnimRest, TheRowsStayRowsAtRest) {
    proto::AnimSpec spec = block(proto::AnimationType::Fade, {"  /\\  ", " /  \\ ", "/____\\"});
    spec.header = "Tente";
    EXPECT_EQ(anim_rest_text(spec), "Tente\n  /\\  \n /  \\ \n/____\\");
    spec.header.reset();
    EXPECT_EQ(anim_rest_text(spec), "  /\\  \n /  \\ \n/____\\");
}

}  // namespace
}  // namespace orlune
