#pragma once
// A scrolled list shows whole rows only: a row its view's top or bottom edge
// would cut is left out of sight until it is scrolled in whole. Without the
// GUI toolkit.
#include <vector>

namespace orlune {

struct RowBand {
    float top = 0.0f;
    float bottom = 0.0f;
    bool operator==(const RowBand&) const = default;
};

// The part of `view` left to draw: it stops at the edge of every row the
// view cuts. A row taller than the view can never be whole and is shown cut.
RowBand whole_rows_band(const std::vector<RowBand>& rows, RowBand view);

}  // namespace orlune
