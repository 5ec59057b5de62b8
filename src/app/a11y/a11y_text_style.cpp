/*
 * Turns a layout job's colored runs into style runs measured in characters, then reads them back:
 * copying a span into another text's offsets, or finding the style at one offset. Runs stay sorted
 * and non-overlapping, which the binary searches below rely on.
 */
#include "app/a11y/a11y_text_style.h"

#include <algorithm>
#include <iterator>

#include "common/text.h"

namespace orlune {
namespace {

void append(A11yStyleRuns& out, std::size_t start, std::size_t end, const A11yTextStyle& style) {
    // Empty spans are dropped. A span that starts where the last run ends and has the same style
    // extends that run instead of adding one.
    if (end <= start) return;
    if (!out.empty() && out.back().end == start && out.back().style == style) {
        out.back().end = static_cast<std::uint32_t>(end);
        return;
    }
    out.push_back(A11yStyleRun{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end), style});
}

}  // namespace

A11yStyleRuns a11y_style_runs(const LayoutJob& job) {
    A11yStyleRuns out;
    std::size_t at = 0;
    for (const TextRun& run : job.runs) {
        const std::size_t length = char_count(run.text);
        A11yTextStyle style{run.color, run.background, run.italics, run.strikethrough.has_value()};
        // Alpha is forced opaque, so runs that differ only in transparency merge and the published
        // colors are solid.
        style.foreground.a = 255;
        if (style.background) style.background->a = 255;
        append(out, at, at + length, style);
        at += length;
    }
    return out;
}

void a11y_append_runs(const A11yStyleRuns& runs, std::size_t start, std::size_t end, std::size_t at,
                      A11yStyleRuns& out) {
    // Runs are in order: skip those that end before the span.
    auto it = std::upper_bound(runs.begin(), runs.end(), start,
                               [](std::size_t offset, const A11yStyleRun& run) { return offset < run.end; });
    // Each overlapping run is clipped to the span and shifted by at - start: runs [0,4) and [4,10)
    // with span 2..6 at 100 give [100,102) and [102,104).
    for (; it != runs.end() && it->start < end; ++it) {
        const std::size_t from = std::max<std::size_t>(it->start, start);
        const std::size_t to = std::min<std::size_t>(it->end, end);
        append(out, at + from - start, at + to - start, it->style);
    }
}

A11yStyleSpan a11y_style_at(const A11yStyleRuns& runs, std::size_t offset, std::size_t length) {
    auto it = std::upper_bound(runs.begin(), runs.end(), offset,
                               [](std::size_t at, const A11yStyleRun& run) { return at < run.end; });
    // An offset inside a run returns that run and its style; otherwise the gap around the offset
    // comes back with no style. With runs [0,4) and [6,9), offset 5 gives 4..6, and offset 12 with
    // length 15 gives 9..15.
    if (it != runs.end() && it->start <= offset) return {it->start, it->end, &it->style};
    const std::size_t start = it == runs.begin() ? 0 : std::prev(it)->end;
    const std::size_t end = it == runs.end() ? std::max(length, start) : it->start;
    return {start, end, nullptr};
}

}  // namespace orlune
