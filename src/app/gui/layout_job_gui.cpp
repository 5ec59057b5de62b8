/*
 * Draws styled text runs into a toolkit draw list, with rows from lay_out_text measured by
 * FontAdvances, so layout and painting use the same scaled glyph advances. measure_layout_job,
 * paint_layout_job and draw_layout_job lay the job out again on each call. paint_text_layout and
 * draw_text_layout take a layout the caller keeps and paint only the rows the draw list's clip
 * rectangle meets. Every path paints through paint_rows, and the draw_ variants then reserve the
 * size at the cursor with a Dummy item of at least 1 by 1.
 */
#include "app/gui/layout_job_gui.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <imgui_internal.h>

namespace orlune {
namespace {

// A slant of about 11 degrees for runs in italics.
constexpr float kItalicSlant = 0.2f;

// Paints rows [first, last) of the layout, each run's slice of a row placed left to right from
// origin.x, with row tops taken relative to origin.
void paint_rows(ImDrawList* dl, const GuiFonts& fonts, const LayoutJob& job, const TextLayout& layout,
                ImVec2 origin, std::size_t first, std::size_t last) {
    const FontAdvances advances(fonts);
    for (std::size_t r = first; r < last; ++r) {
        const TextRow& row = layout.rows[r];
        const float bottom = origin.y + row.top + row.height;
        float x = origin.x;
        // A row's end may be the run after the last one, which is the end of the text, hence the
        // extra bound on runs.size().
        for (std::size_t run_index = row.begin.run; run_index <= row.end.run && run_index < job.runs.size();
             ++run_index) {
            const auto& run = job.runs[run_index];
            // Only the row's first and last runs are cut at the row's bytes; runs between them are
            // painted whole.
            const std::size_t from = run_index == row.begin.run ? row.begin.byte : 0;
            const std::size_t to = run_index == row.end.run ? row.end.byte : run.text.size();
            // An empty slice, such as a row starting at the very end of a run, paints nothing and
            // leaves x where it is.
            if (from >= to) continue;
            const char* text = run.text.data();
            // The slice's width is summed first so the background, drawn under the glyphs, and the
            // strikethrough, drawn over them, both span it.
            float w = 0.0f;
            for (const char* p = text + from; p < text + to;) {
                unsigned c = 0;
                p += decode_utf8_char(p, text + to, c);
                w += advances.advance(run, c);
            }
            // Runs sit on the row's bottom edge: a run smaller than the row's tallest starts
            // lower, at bottom less its own size.
            const float top = bottom - run.size;
            if (run.background) dl->AddRectFilled(ImVec2(x, top), ImVec2(x + w, bottom), to_imu32(*run.background));
            if (ImFont* font = fonts.pick(run.family, run.size)) {
                // Vertex count before this run's glyphs, so the slant below moves only them and
                // not the background rectangle added just before.
                const int vtx_start = dl->VtxBuffer.Size;
                // Runs of 16-bit characters go through AddText; a character
                // beyond is drawn from its private slot.
                float gx = x;
                const char* span = text + from;
                float span_w = 0.0f;
                // span is the pending stretch of 16-bit characters and span_w its width; gx moves
                // only when a span is flushed or a wide character is drawn.
                for (const char* p = text + from; p < text + to;) {
                    unsigned c = 0;
                    const int n = decode_utf8_char(p, text + to, c);
                    const float a = advances.advance(run, c);
                    if (c >= 0x10000) {
                        // The pending span is flushed at gx, and the wide character is drawn right
                        // after it, at gx plus the span's width.
                        if (p > span) dl->AddText(font, run.size, ImVec2(gx, top), to_imu32(run.color), span, p);
                        gx += span_w;
                        font->RenderChar(dl, run.size, ImVec2(gx, top), to_imu32(run.color), glyph_slot(c));
                        gx += a;
                        span = p + n;
                        span_w = 0.0f;
                    } else {
                        span_w += a;
                    }
                    p += n;
                }
                if (text + to > span) dl->AddText(font, run.size, ImVec2(gx, top), to_imu32(run.color), span, text + to);
                if (run.italics) {
                    for (int v = vtx_start; v < dl->VtxBuffer.Size; ++v) {
                        auto& vert = dl->VtxBuffer[v];
                        // Shear about the row's bottom: a vertex 10 points above it moves 2 points
                        // right, one on the bottom not at all.
                        vert.pos.x += (bottom - vert.pos.y) * kItalicSlant;
                    }
                }
            }
            if (run.strikethrough) {
                // Placed 55% down the run's height and snapped to a pixel centre: top 100 and size
                // 16 give 108.8, floored to 108, drawn at 108.5.
                const float mid = std::floor(top + run.size * 0.55f) + 0.5f;
                dl->AddLine(ImVec2(x, mid), ImVec2(x + w, mid), to_imu32(run.strikethrough->color),
                            run.strikethrough->width);
            }
            x += w;
        }
    }
}

}  // namespace

float FontAdvances::advance(const TextRun& run, unsigned codepoint) const {
    ImFont* font = fonts_.pick(run.family, run.size);
    // No font for the run means no width; a line feed takes none because rows end before it.
    if (!font || codepoint == '\n') return 0.0f;
    // A tab counts as four spaces.
    const float a = codepoint == '\t' ? font->GetCharAdvance(' ') * 4 : font->GetCharAdvance(glyph_slot(codepoint));
    // Advances come at the font's own size and are scaled to the run's: 8 at font size 16 becomes
    // 10 for a run of size 20.
    return a * run.size / font->FontSize;
}

ImVec2 measure_layout_job(const GuiFonts& fonts, const LayoutJob& job) {
    // The job is laid out anew, so measuring and then painting the same job does the layout twice.
    const auto layout = lay_out_text(job, FontAdvances(fonts));
    return ImVec2(layout.width, layout.height);
}

ImVec2 paint_layout_job(ImDrawList* dl, const GuiFonts& fonts, const LayoutJob& job, ImVec2 origin) {
    const auto layout = lay_out_text(job, FontAdvances(fonts));
    paint_rows(dl, fonts, job, layout, origin, 0, layout.rows.size());
    return ImVec2(layout.width, layout.height);
}

ImVec2 draw_layout_job(const GuiFonts& fonts, const LayoutJob& job) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 size = paint_layout_job(ImGui::GetWindowDrawList(), fonts, job, origin);
    // The item is at least 1 by 1, so an empty job still reserves a non-empty item.
    ImGui::Dummy(ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
    return size;
}

void paint_text_layout(ImDrawList* dl, const GuiFonts& fonts, const LayoutJob& job, const TextLayout& layout,
                       ImVec2 origin) {
    // The clip rectangle's vertical extent, made relative to origin, picks the rows in sight; rows
    // scrolled out of view are not painted.
    const auto [first, last] =
        rows_between(layout, dl->GetClipRectMin().y - origin.y, dl->GetClipRectMax().y - origin.y);
    paint_rows(dl, fonts, job, layout, origin, first, last);
}

ImVec2 draw_text_layout(const GuiFonts& fonts, const LayoutJob& job, const TextLayout& layout) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const auto [first, last] =
        rows_between(layout, dl->GetClipRectMin().y - origin.y, dl->GetClipRectMax().y - origin.y);
    paint_rows(dl, fonts, job, layout, origin, first, last);
    const ImVec2 size(layout.width, layout.height);
    ImGui::Dummy(ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
    return size;
}

}  // namespace orlune
