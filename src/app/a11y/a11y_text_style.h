#pragma once
// The look of a text's spans as screen readers ask for it: colours, italics
// and strike-through, one run per span of one look, in characters. A text
// keeps as many runs as it has colour blocks, never one per character.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/markup/layout_job.h"
#include "app/model/color.h"

namespace orlune {

struct A11yTextStyle {
    Color foreground;
    std::optional<Color> background;  // only where the markup gives one
    bool italic = false;
    bool strikethrough = false;
    bool operator==(const A11yTextStyle&) const = default;
};

// Characters [start, end) of a text share one look.
struct A11yStyleRun {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    A11yTextStyle style;
    bool operator==(const A11yStyleRun&) const = default;
};

using A11yStyleRuns = std::vector<A11yStyleRun>;

// The runs of a laid-out text, in characters of the text its runs join to;
// neighbours of one look are one run, empty runs none.
A11yStyleRuns a11y_style_runs(const LayoutJob& job);

// Appends the runs over characters [start, end) of a text, moved so that
// `start` lands on character `at`; a run that would continue one of the
// same look already in `out` extends it.
void a11y_append_runs(const A11yStyleRuns& runs, std::size_t start, std::size_t end, std::size_t at,
                      A11yStyleRuns& out);

// The span of one look around character `offset` of a text of `length`
// characters: its run, or the gap between runs, which has no style.
struct A11yStyleSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    const A11yTextStyle* style = nullptr;
};
A11yStyleSpan a11y_style_at(const A11yStyleRuns& runs, std::size_t offset, std::size_t length);

}  // namespace orlune
