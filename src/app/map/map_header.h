#pragma once
// The map's header buttons laid out in rows: a button that would pass the
// panel's right edge starts the next row, so that none is cut off.
#include <vector>

namespace orlune {

// For each button, in order, the row it sits on (from 0). A button wider
// than the whole width still gets a row of its own.
std::vector<int> header_button_rows(const std::vector<float>& widths, float spacing, float available);

}  // namespace orlune
