#include <gtest/gtest.h>

#include <vector>

#include "app/map/map_header.h"

namespace orlune {
namespace {

// The header's four buttons as the default font measures them: "Rot -",
// "Rot +", the view button (as wide as "Vue : marqueurs") and "Détacher",
// 8 points apart.
TEST(MapHeader, AButtonThatWouldPassTheEdgeStartsTheNextRow) {
    const std::vector<float> widths = {39, 45, 116, 64};
    struct Case {
        float available;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {332, {0, 0, 0, 0}},  // the side panel at 1280: one row
        {288, {0, 0, 0, 0}},  // exactly as wide as the row
        {280, {0, 0, 0, 1}},  // the side panel at 800: "Détacher" went under
        {200, {0, 0, 1, 1}},
        {100, {0, 0, 1, 2}},  // a button wider than the panel has a row of its own
        {30, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(header_button_rows(widths, 8, c.available), c.rows) << c.available;
    EXPECT_TRUE(header_button_rows({}, 8, 300).empty());
}

}  // namespace
}  // namespace orlune
