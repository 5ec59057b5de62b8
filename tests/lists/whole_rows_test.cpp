/*
 * Checks which part of a scrolled view is kept so that only rows lying wholly inside it are shown.
 * Gaps between rows, such as separators, do not count as rows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/gui/whole_rows.h"

namespace orlune {
namespace {

// For view {20, 60}, the row 15–30 is cut at the top, so the band starts at 30. The row 52–67 is
// cut at the bottom, so the band ends at 52. When no row fits, the band collapses to an empty {30,
// 30}.
TEST(WholeRows, AViewShowsOnlyTheRowsItHoldsWhole) {
    // Rows of 15 points from 0, with a 7-point gap (a separator) after the third.
    const std::vector<RowBand> rows = {{0, 15}, {15, 30}, {30, 45}, {52, 67}, {67, 82}};
    struct Case {
        const char* name;
        RowBand view;
        RowBand band;
    };
    const Case cases[] = {
        {"every row whole", {0, 100}, {0, 100}},
        {"the last row cut: it goes", {0, 75}, {0, 67}},
        {"the first row cut when scrolled: it goes", {20, 100}, {30, 100}},
        {"both edges", {20, 60}, {30, 52}},
        {"edges in a gap cut nothing", {46, 82}, {46, 82}},
        {"an edge within half a point of a row's end", {0, 82.4f}, {0, 82.4f}},
        {"no row whole: nothing shows", {18, 40}, {30, 30}},
        {"a view inside a row too tall for it", {3, 9}, {3, 9}},
    };
    for (const auto& c : cases) EXPECT_EQ(whole_rows_band(rows, c.view), c.band) << c.name;
    // With no rows at all, the view is returned unchanged.
    EXPECT_EQ(whole_rows_band({}, RowBand{5, 9}), (RowBand{5, 9}));
}

}  // namespace
}  // namespace orlune
