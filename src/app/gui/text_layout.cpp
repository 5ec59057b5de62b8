#include "app/gui/text_layout.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace orlune {

int decode_utf8_char(const char* p, const char* end, unsigned& c) {
    const auto b0 = static_cast<unsigned char>(p[0]);
    int n = 1;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        c = b0 & 0x07;
    } else {
        c = 0xFFFD;
        return 1;
    }
    if (end - p < n) {
        c = 0xFFFD;
        return 1;
    }
    for (int i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if ((b & 0xC0) != 0x80) {
            c = 0xFFFD;
            return 1;
        }
        c = (c << 6) | (b & 0x3F);
    }
    return n;
}

TextLayout lay_out_text(const LayoutJob& job, const GlyphAdvances& advances) {
    TextLayout layout;
    const float wrap = job.wrap_width > 0.0f ? job.wrap_width : std::numeric_limits<float>::infinity();
    const TextPos text_end{job.runs.size(), 0};

    TextPos row_start{};
    bool row_has_glyphs = false;
    std::optional<TextPos> last_break;  // where a wrapped row may start
    float x = 0.0f;
    float x_at_break = 0.0f;
    float h_row = 0.0f;          // tallest run in the row so far
    float h_at_break = 0.0f;     // ... up to the last break
    float h_after_break = 0.0f;  // ... since it
    bool glyphs_after_break = false;
    float y = 0.0f;

    auto finish_row = [&](TextPos end, TextPos next, float width, float height, float fallback) {
        TextRow row{row_start, end, y, width, height > 0.0f ? height : fallback};
        if (layout.rows.empty()) row.height = std::max(row.height, job.first_row_min_height);
        y += row.height;
        layout.width = std::max(layout.width, width);
        layout.rows.push_back(row);
        row_start = next;
        last_break.reset();
    };

    for (std::size_t r = 0; r < job.runs.size(); ++r) {
        const auto& run = job.runs[r];
        const char* text = run.text.data();
        const char* end = text + run.text.size();
        for (const char* p = text; p < end;) {
            unsigned c = 0;
            const int n = decode_utf8_char(p, end, c);
            const TextPos here{r, static_cast<std::size_t>(p - text)};
            const TextPos after{r, here.byte + static_cast<std::size_t>(n)};
            p += n;
            if (c == '\n') {
                finish_row(here, after, x, h_row, run.size);
                x = 0.0f;
                h_row = 0.0f;
                row_has_glyphs = false;
                continue;
            }
            const float a = advances.advance(run, c);
            if (x + a > wrap && row_has_glyphs && c != ' ') {
                if (last_break) {
                    const TextPos at = *last_break;
                    finish_row(at, at, x_at_break, h_at_break, run.size);
                    x -= x_at_break;
                    h_row = h_after_break;
                    row_has_glyphs = glyphs_after_break;
                } else {
                    finish_row(here, here, x, h_row, run.size);
                    x = 0.0f;
                    h_row = 0.0f;
                    row_has_glyphs = false;
                }
            }
            x += a;
            h_row = std::max(h_row, run.size);
            h_after_break = std::max(h_after_break, run.size);
            glyphs_after_break = true;
            row_has_glyphs = true;
            if (c == ' ') {
                last_break = after;
                x_at_break = x;
                h_at_break = h_row;
                h_after_break = 0.0f;
                glyphs_after_break = false;
            }
        }
    }
    finish_row(text_end, text_end, x, h_row, job.runs.empty() ? 0.0f : job.runs.back().size);
    layout.height = y;
    return layout;
}

std::pair<std::size_t, std::size_t> rows_between(const TextLayout& layout, float top, float bottom) {
    const auto& rows = layout.rows;
    auto first = std::partition_point(rows.begin(), rows.end(),
                                      [&](const TextRow& row) { return row.top + row.height <= top; });
    auto last = std::partition_point(first, rows.end(), [&](const TextRow& row) { return row.top < bottom; });
    return {static_cast<std::size_t>(first - rows.begin()), static_cast<std::size_t>(last - rows.begin())};
}

}  // namespace orlune
