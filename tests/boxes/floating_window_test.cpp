// The book and the map windows stay within reach inside the main window.
#include <gtest/gtest.h>

#include "app/book/book_layout.h"
#include "app/gui/floating_window.h"

namespace orlune {
namespace {

TEST(FloatingWindow, KeptInsideTheMainWindow) {
    struct Case {
        const char* name;
        FloatingRect window;
        float main_width, main_height;
        FloatingRect expected;
    };
    // The book's first placement is computed for an 800 × 600 main window and then checked against
    // other main-window sizes.
    const BookPlacement book = book_window_placement(false, 800, 600);
    const FloatingRect book_first{book.x, book.y, book.width, book.height};
    // Per the cases, an overhanging window is moved back inside and is shrunk only when it is
    // larger than the main window. The map at {600, 400, 340, 340} in 700 × 500 moves to {360,
    // 160} and keeps its size, while a 1100 × 700 window becomes the whole 800 × 600.
    const Case cases[] = {
        {"the book's first place in a wide window", book_first, 1280, 800, book_first},
        // At 800 × 600 its right 100 points and close cross were outside.
        {"the book's first place at 800 × 600", book_first, 800, 600, {100, 120, 700, 450}},
        {"a size remembered from a larger window", {300, 200, 1100, 700}, 800, 600, {0, 0, 800, 600}},
        {"dragged past the left and top edges", {-50, -20, 400, 300}, 800, 600, {0, 0, 400, 300}},
        {"the main window shrunk under the map", {600, 400, 340, 340}, 700, 500, {360, 160, 340, 340}},
        {"a main window smaller than the minimum", {10, 10, 300, 200}, 250, 120, {0, 0, 250, 120}},
    };
    for (const Case& c : cases) {
        // 200 and 150 are the minimum width and height; a main window smaller than them (250 ×
        // 120) wins, as the last case shows.
        const FloatingRect kept = keep_inside(c.window, c.main_width, c.main_height, 200, 150);
        EXPECT_EQ(kept, c.expected) << c.name;
        // Besides the exact rectangle, every result must lie wholly inside the main window.
        EXPECT_GE(kept.x, 0.0f) << c.name;
        EXPECT_GE(kept.y, 0.0f) << c.name;
        EXPECT_LE(kept.x + kept.width, c.main_width) << c.name;
        EXPECT_LE(kept.y + kept.height, c.main_height) << c.name;
    }
}

}  // namespace
}  // namespace orlune
