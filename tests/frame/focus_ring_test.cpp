/*
 * Checks FocusRing::next. With no stops it returns nothing, and with nothing current it starts at
 * the first stop going forward or the last going back.
 */
#include <gtest/gtest.h>

#include "app/gui/focus_ring.h"

namespace orlune {
namespace {

TEST(FocusRing, TabGoesRoundEveryStop) {
    FocusRing ring;
    EXPECT_EQ(ring.next(false), std::nullopt);
    ring.stops = {10, 20, 30};
    EXPECT_EQ(ring.next(false), 10u);
    EXPECT_EQ(ring.next(true), 30u);
    struct Case {
        std::uint64_t current;
        bool backwards;
        std::uint64_t expected;
    };
    // Each end wraps to the other, and a current value missing from the stops, such as 99,
    // restarts forward at the first stop.
    for (const Case c : {Case{10, false, 20}, Case{30, false, 10}, Case{10, true, 30}, Case{20, true, 10},
                         Case{99, false, 10}}) {
        ring.current = c.current;
        EXPECT_EQ(ring.next(c.backwards), c.expected) << c.current << (c.backwards ? " back" : "");
    }
}

}  // namespace
}  // namespace orlune
