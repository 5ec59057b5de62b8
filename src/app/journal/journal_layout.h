#pragma once
// Measurements of the journal view that need no window.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "app/model/entry.h"

namespace orlune {

// Columns of monospace text that fit, one kept free; absent when the space
// width is unknown.
std::optional<std::uint16_t> text_columns_for(float available_width, float space_width);

struct JournalMargins {
    float left = 0.0f;
    float top = 0.0f;
};

inline constexpr float kEntrySpacing = 20.0f;

// The lines of an entry's plain text, as the centred view counts them.
struct LineMeasure {
    std::size_t widest = 0;  // characters in the longest line
    std::size_t rows = 1;    // lines of the raw text, at least one
};
LineMeasure measure_lines(const Entry& entry);

// Margins that centre the journal as one block in the game view with a
// blank prompt.
JournalMargins centered_margins(const std::deque<Entry>& journal, float available_width, float available_height,
                                float space_width, float row_height);
// The same from the entries' measures, taken once per entry.
JournalMargins centered_margins(const std::vector<LineMeasure>& entries, float available_width,
                                float available_height, float space_width, float row_height);

}  // namespace orlune
