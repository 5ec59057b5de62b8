#include "app/gui/whole_rows.h"

#include <algorithm>

namespace orlune {
namespace {

// Rows and views are placed in fractions of a point: a row that ends within
// this of an edge is whole.
constexpr float kEdgeSlack = 0.5f;

}  // namespace

RowBand whole_rows_band(const std::vector<RowBand>& rows, RowBand view) {
    RowBand band = view;
    for (const RowBand& row : rows) {
        if (row.bottom - row.top > view.bottom - view.top) continue;
        if (row.top < view.top - kEdgeSlack && row.bottom > view.top + kEdgeSlack) {
            band.top = std::max(band.top, row.bottom);
        }
        if (row.top < view.bottom - kEdgeSlack && row.bottom > view.bottom + kEdgeSlack) {
            band.bottom = std::min(band.bottom, row.top);
        }
    }
    band.bottom = std::max(band.bottom, band.top);
    return band;
}

}  // namespace orlune
