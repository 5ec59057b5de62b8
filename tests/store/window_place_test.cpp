#include <gtest/gtest.h>

#include "app/store/window_place.h"

namespace orlune {
namespace {

TEST(WindowPlace, RoundTripsAndRefusesWhatItDidNotWrite) {
    const WindowPlace place{-1200, 40, 1024, 700};
    EXPECT_EQ(write_window_place(place), R"({"x":-1200,"y":40,"width":1024,"height":700})");
    EXPECT_EQ(read_window_place(write_window_place(place)), place);
    for (const char* text : {"", "[]", R"({"x":1,"y":2,"width":800})", R"({"x":1,"y":2,"width":800,"height":"600"})",
                             R"({"x":1,"y":2,"width":800,"height":6000000000})"}) {
        EXPECT_EQ(read_window_place(text), std::nullopt) << text;
    }
}

TEST(WindowPlace, RestoredOnlyWhereItFitsAScreen) {
    // A laptop screen, and a second one to its left that may be gone.
    const WindowPlace laptop{0, 0, 1366, 740};
    const WindowPlace left{-1920, 0, 1920, 1050};
    struct Case {
        const char* name;
        WindowPlace stored;
        std::vector<WindowPlace> screens;
        std::optional<RestoredWindow> expected;
    };
    const Case cases[] = {
        {"on the laptop", {100, 50, 900, 650}, {laptop}, RestoredWindow{{100, 50, 900, 650}, true}},
        {"on the left screen", {-1500, 100, 1200, 800}, {laptop, left}, RestoredWindow{{-1500, 100, 1200, 800}, true}},
        {"left screen unplugged, size fits", {-1500, 100, 1000, 700}, {laptop},
         RestoredWindow{{-1500, 100, 1000, 700}, false}},
        {"left screen unplugged, too big", {-1500, 100, 1200, 800}, {laptop}, std::nullopt},
        {"across both screens", {-400, 0, 1000, 700}, {laptop, left}, RestoredWindow{{-400, 0, 1000, 700}, false}},
        {"below the minimum", {10, 10, 640, 480}, {laptop}, std::nullopt},
        {"no screen known", {10, 10, 900, 650}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(restore_window_place(c.stored, c.screens, 800, 600), c.expected) << c.name;
    }
}

TEST(WindowPlace, FirstStartOpensComfortablyCentredOnTheWorkArea) {
    struct Case {
        WindowPlace screen;
        WindowPlace expected;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1050}, {320, 125, 1280, 800}},
        {{0, 27, 1366, 741}, {68, 64, 1229, 666}},    // a laptop under a top panel: most of it
        {{1920, 0, 1024, 740}, {1971, 37, 921, 666}}, // a second, small screen
        {{0, 0, 400, 300}, {-40, -50, kMinWindowWidth, kMinWindowHeight}},
    };
    for (const auto& c : cases) EXPECT_EQ(first_window_place(c.screen), c.expected) << c.screen.width;
}

TEST(WindowPlace, TheKeeperTakesBackOnlyTheFramesPush) {
    // Left at (262, 160); the window manager's frame is 1 wide on the left
    // and 20 high at the top.
    PlaceKeeper keeper(262, 160, 3.0);
    EXPECT_EQ(keeper.correction(262, 160, 0, 0, 0.1), std::nullopt);  // not framed yet
    EXPECT_TRUE(keeper.active(0.1));
    EXPECT_EQ(keeper.correction(263, 180, 1, 20, 0.2), (std::pair{262, 160}));
    EXPECT_EQ(keeper.correction(262, 160, 1, 20, 0.3), std::nullopt);
    EXPECT_FALSE(keeper.active(0.3));  // settled
    EXPECT_EQ(keeper.correction(263, 180, 1, 20, 0.4), std::nullopt);

    // Moved by the player at once (no frame, or elsewhere than the frame's
    // push): kept there.
    PlaceKeeper moved(262, 160, 3.0);
    EXPECT_EQ(moved.correction(40, 30, 0, 0, 0.5), std::nullopt);
    EXPECT_FALSE(moved.active(0.5));
    PlaceKeeper framed(262, 160, 3.0);
    EXPECT_EQ(framed.correction(500, 400, 1, 20, 0.5), std::nullopt);

    // A frame that keeps pushing is let go after a few tries, and any window
    // once the start is over.
    PlaceKeeper stubborn(262, 160, 3.0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(stubborn.correction(263, 180, 1, 20, 0.1 * i));
    EXPECT_EQ(stubborn.correction(263, 180, 1, 20, 0.4), std::nullopt);
    PlaceKeeper late(262, 160, 3.0);
    EXPECT_EQ(late.correction(262, 160, 1, 20, 0.1), std::nullopt);
    EXPECT_EQ(late.correction(263, 180, 1, 20, 3.5), std::nullopt);

    // The watch starts with the first frame, however late a loaded machine
    // draws it.
    PlaceKeeper slow_start(262, 160, 3.0);
    EXPECT_EQ(slow_start.correction(263, 180, 1, 20, 40.0), (std::pair{262, 160}));
}

}  // namespace
}  // namespace orlune
