#pragma once
// Styled text runs laid out and drawn with the toolkit's painter.
#include <vector>

#include <imgui.h>

#include "app/gui/gui_fonts.h"
#include "app/gui/text_layout.h"
#include "app/markup/layout_job.h"

namespace orlune {

// Glyph advances from the toolkit's fonts.
class FontAdvances : public GlyphAdvances {
public:
    explicit FontAdvances(const GuiFonts& fonts) : fonts_(fonts) {}
    float advance(const TextRun& run, unsigned codepoint) const override;

private:
    const GuiFonts& fonts_;
};

// Size the job takes when wrapped at its width.
ImVec2 measure_layout_job(const GuiFonts& fonts, const LayoutJob& job);
// Draws the job at the cursor as one item and returns its size.
ImVec2 draw_layout_job(const GuiFonts& fonts, const LayoutJob& job);
// Draws the job with its top-left corner at `origin`, adding no item.
ImVec2 paint_layout_job(ImDrawList* draw_list, const GuiFonts& fonts, const LayoutJob& job, ImVec2 origin);
// Paints the rows of a laid-out job that are inside the draw list's clip,
// with its top-left corner at `origin`, adding no item.
void paint_text_layout(ImDrawList* draw_list, const GuiFonts& fonts, const LayoutJob& job, const TextLayout& layout,
                       ImVec2 origin);
// Draws a laid-out job at the cursor as one item, painting only the rows
// inside the window's visible area.
ImVec2 draw_text_layout(const GuiFonts& fonts, const LayoutJob& job, const TextLayout& layout);

}  // namespace orlune
