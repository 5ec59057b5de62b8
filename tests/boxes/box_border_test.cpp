/*
 * Table-driven checks of box_border_rows, which builds the rounded top, bottom and inner rows of a
 * box for an inner width in columns and an optional title, and reports which title characters were
 * kept.
 */
#include <gtest/gtest.h>

#include "app/gui/box_border.h"

namespace orlune {
namespace {

struct EdgeCase {
    std::size_t cols;
    const char* title;  // nullptr: no title
    const char* top;
    const char* bottom;
    const char* shown;  // title characters repainted in the title colour
};

TEST(BoxBorder, EdgesAndTitleForEachWidth) {
    // Per the cases, a title is framed as "┤ title ├" and cut to fit. At 4 columns only "Ca" shows
    // and the closing ├ is dropped. At 9 columns it just fits with no dash left. An empty title
    // draws plain dashes. "Forêt" fits 8 columns, so width counts characters, not bytes.
    const EdgeCase cases[] = {
        {0, nullptr, "╭╮", "╰╯", ""},
        {0, "Carte", "╭╮", "╰╯", ""},
        {4, nullptr, "╭────╮", "╰────╯", ""},
        {4, "Carte", "╭┤ Ca╮", "╰────╯", "Ca"},
        {6, nullptr, "╭──────╮", "╰──────╯", ""},
        {6, "Carte", "╭┤ Cart╮", "╰──────╯", "Cart"},
        {10, nullptr, "╭──────────╮", "╰──────────╯", ""},
        {10, "Carte", "╭┤ Carte ├─╮", "╰──────────╯", "Carte"},
        {9, "Carte", "╭┤ Carte ├╮", "╰─────────╯", "Carte"},
        {2, "Carte", "╭┤ ╮", "╰──╯", ""},
        {10, "", "╭──────────╮", "╰──────────╯", ""},
        {8, "Forêt", "╭┤ Forêt ╮", "╰────────╯", "Forêt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cols " << c.cols << " title " << (c.title ? c.title : "(none)"));
        // Keeps a null title apart from an empty one, which the cases test separately.
        const auto title = c.title ? std::optional<std::string_view>(c.title) : std::nullopt;
        const BoxBorderRows rows = box_border_rows(title, c.cols);
        EXPECT_EQ(rows.top, c.top);
        EXPECT_EQ(rows.bottom, c.bottom);
        EXPECT_EQ(rows.title_shown, c.shown);
    }
}

TEST(BoxBorder, InnerRowsAreEdgesAroundSpaces) {
    EXPECT_EQ(box_border_rows(std::nullopt, 4).middle, "│    │");
    EXPECT_EQ(box_border_rows(std::nullopt, 0).middle, "││");
}

}  // namespace
}  // namespace orlune
