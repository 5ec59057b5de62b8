/*
 * Lays out a LayoutJob of styled text runs into rows, then measures or paints them. lay_out
 * decodes each run's UTF-8 into glyphs whose advances come from the run's font, then cuts rows at
 * line feeds and, past the wrap width, after the last space. measure_layout_job and
 * paint_layout_job each compute the layout again from the job. Painting walks each row in segments
 * of one run, bottom-aligned. It adds each segment's background, text, italic shear and
 * strikethrough.
 */
#include "app/frame/layout_job_gui.h"

#include <algorithm>
#include <vector>

#include <imgui_internal.h>

namespace orlune {
namespace {

// One decoded character; run indexes job.runs, and line feeds keep a zero advance.
struct Glyph {
    unsigned codepoint = 0;
    std::size_t run = 0;
    std::size_t begin = 0;  // byte range in the run's text
    std::size_t end = 0;
    float advance = 0.0f;
};

// last is exclusive, so an empty row has first == last.
struct Row {
    std::size_t first = 0;  // glyph range, line feed excluded
    std::size_t last = 0;
    float height = 0.0f;
};

struct Layout {
    std::vector<Glyph> glyphs;
    std::vector<Row> rows;
    float width = 0.0f;
    float height = 0.0f;
};

// One character; the toolkit's own decoder stops at 16 bits. A bad byte
// reads as U+FFFD.
int utf8_char(const char* p, const char* end, unsigned& c) {
    // Example: bytes 0xC3 0xA9 give n = 2 and c = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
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
    // A sequence cut short by the end consumes only its lead byte, so the bytes after it are read
    // again as characters of their own.
    if (end - p < n) {
        c = 0xFFFD;
        return 1;
    }
    for (int i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        // Only the lead byte is consumed here too, so the stray byte starts the next character.
        if ((b & 0xC0) != 0x80) {
            c = 0xFFFD;
            return 1;
        }
        c = (c << 6) | (b & 0x3F);
    }
    return n;
}

// A slant of about 11 degrees for runs in italics.
constexpr float kItalicSlant = 0.2f;

Layout lay_out(const GuiFonts& fonts, const LayoutJob& job) {
    Layout layout;
    std::vector<bool> breaks_before;  // a line feed ends the row before this glyph
    for (std::size_t r = 0; r < job.runs.size(); ++r) {
        const auto& run = job.runs[r];
        ImFont* font = fonts.pick(run.family, run.size);
        // Advances scale from the font's base size to the run's size: size 18 on a 16 px font
        // gives 1.125. Without a font every advance stays zero.
        const float scale = font ? run.size / font->FontSize : 1.0f;
        const char* text = run.text.data();
        const char* end = text + run.text.size();
        const char* p = text;
        while (p < end) {
            unsigned c = 0;
            int n = utf8_char(p, end, c);
            Glyph g;
            g.codepoint = c;
            g.run = r;
            g.begin = static_cast<std::size_t>(p - text);
            g.end = g.begin + static_cast<std::size_t>(n);
            if (c != '\n' && font) {
                // A tab is four spaces wide.
                g.advance = (c == '\t' ? font->GetCharAdvance(' ') * 4 : font->GetCharAdvance(glyph_slot(c))) * scale;
            }
            layout.glyphs.push_back(g);
            p += n;
        }
    }
    // A wrap width of zero or less never wraps.
    const float wrap = job.wrap_width > 0.0f ? job.wrap_width : std::numeric_limits<float>::infinity();
    // A row is as tall as its tallest run. An empty row takes the size of the glyph at 'at', else
    // of the last run, else zero.
    auto row_height_of = [&](std::size_t first, std::size_t last, std::size_t at) {
        float h = 0.0f;
        for (std::size_t i = first; i < last; ++i) h = std::max(h, job.runs[layout.glyphs[i].run].size);
        if (h == 0.0f) {
            if (at < layout.glyphs.size()) h = job.runs[layout.glyphs[at].run].size;
            else if (!job.runs.empty()) h = job.runs.back().size;
        }
        return h;
    };
    std::size_t row_start = 0;
    // Set just after each space, so a wrapped row starts after the space.
    std::size_t last_break = std::string::npos;  // glyph index a wrapped row may start at
    float x = 0.0f;
    float x_at_break = 0.0f;
    auto finish_row = [&](std::size_t end, std::size_t next_start, std::size_t at) {
        Row row{row_start, end, row_height_of(row_start, end, at)};
        layout.rows.push_back(row);
        row_start = next_start;
        last_break = std::string::npos;
    };
    for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
        const auto& g = layout.glyphs[i];
        if (g.codepoint == '\n') {
            finish_row(i, i + 1, i);
            x = 0.0f;
            continue;
        }
        // Spaces never wrap and may hang past the edge. The i > row_start test puts at least one
        // glyph on each row, even one wider than the wrap.
        if (x + g.advance > wrap && i > row_start && g.codepoint != ' ') {
            if (last_break != std::string::npos && last_break > row_start) {
                // Example with advances of 10 and a wrap of 35 on "ab cd": the space sets
                // last_break 3 and x_at_break 30. At c, 40 > 35 ends the row "ab ", x drops to 0
                // and then counts c and d.
                finish_row(last_break, last_break, last_break);
                x -= x_at_break;
            } else {
                // With no space in the row, the word breaks before this glyph.
                finish_row(i, i, i);
                x = 0.0f;
            }
        }
        x += g.advance;
        if (g.codepoint == ' ') {
            last_break = i + 1;
            x_at_break = x;
        }
    }
    // The last row is always added, so an empty job has one row and text ending in a line feed
    // gets an empty last row.
    finish_row(layout.glyphs.size(), layout.glyphs.size(), layout.glyphs.size());
    // Only the first row is raised to the minimum height.
    if (!layout.rows.empty()) layout.rows[0].height = std::max(layout.rows[0].height, job.first_row_min_height);
    for (const auto& row : layout.rows) {
        float w = 0.0f;
        // Width includes any hanging spaces.
        for (std::size_t i = row.first; i < row.last; ++i) w += layout.glyphs[i].advance;
        layout.width = std::max(layout.width, w);
        layout.height += row.height;
    }
    return layout;
}

}  // namespace

ImVec2 measure_layout_job(const GuiFonts& fonts, const LayoutJob& job) {
    auto layout = lay_out(fonts, job);
    return ImVec2(layout.width, layout.height);
}

ImVec2 paint_layout_job(ImDrawList* dl, const GuiFonts& fonts, const LayoutJob& job, ImVec2 origin) {
    auto layout = lay_out(fonts, job);
    float y = origin.y;
    for (const auto& row : layout.rows) {
        const float bottom = y + row.height;
        float x = origin.x;
        std::size_t i = row.first;
        while (i < row.last) {
            const std::size_t run_index = layout.glyphs[i].run;
            std::size_t j = i;
            float w = 0.0f;
            while (j < row.last && layout.glyphs[j].run == run_index) w += layout.glyphs[j++].advance;
            const auto& run = job.runs[run_index];
            // Runs sit on the row's bottom, so smaller text lines up with larger text at its foot.
            const float top = bottom - run.size;
            if (run.background) dl->AddRectFilled(ImVec2(x, top), ImVec2(x + w, bottom), to_imu32(*run.background));
            ImFont* font = fonts.pick(run.family, run.size);
            if (font) {
                const char* text = run.text.data();
                // Noted after the background is added, so the italic shear moves only this
                // segment's glyph vertices.
                const int vtx_start = dl->VtxBuffer.Size;
                // Runs of 16-bit characters go through AddText; a character
                // beyond is drawn from its private slot.
                float gx = x;
                std::size_t k = i;
                while (k < j) {
                    std::size_t m = k;
                    float span_w = 0.0f;
                    while (m < j && layout.glyphs[m].codepoint < 0x10000) span_w += layout.glyphs[m++].advance;
                    if (m > k) {
                        dl->AddText(font, run.size, ImVec2(gx, top), to_imu32(run.color), text + layout.glyphs[k].begin,
                                    text + layout.glyphs[m - 1].end);
                        gx += span_w;
                    }
                    if (m < j) {
                        font->RenderChar(dl, run.size, ImVec2(gx, top), to_imu32(run.color),
                                         glyph_slot(layout.glyphs[m].codepoint));
                        gx += layout.glyphs[m].advance;
                        ++m;
                    }
                    k = m;
                }
                if (run.italics) {
                    for (int v = vtx_start; v < dl->VtxBuffer.Size; ++v) {
                        auto& vert = dl->VtxBuffer[v];
                        // Each vertex moves right by 0.2 times its height above the row bottom: 18
                        // px up shifts it 3.6 px.
                        vert.pos.x += (bottom - vert.pos.y) * kItalicSlant;
                    }
                }
            }
            if (run.strikethrough) {
                // Set at 55% of the run's size, on a pixel centre: top 100 and size 20 give
                // floor(111) + 0.5 = 111.5.
                const float mid = std::floor(top + run.size * 0.55f) + 0.5f;
                dl->AddLine(ImVec2(x, mid), ImVec2(x + w, mid), to_imu32(run.strikethrough->color),
                            run.strikethrough->width);
            }
            x += w;
            i = j;
        }
        y = bottom;
    }
    return ImVec2(layout.width, layout.height);
}

ImVec2 draw_layout_job(const GuiFonts& fonts, const LayoutJob& job) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 size = paint_layout_job(ImGui::GetWindowDrawList(), fonts, job, origin);
    // Reserves at least 1 by 1, so an empty layout still moves the cursor.
    ImGui::Dummy(ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
    return size;
}

}  // namespace orlune
