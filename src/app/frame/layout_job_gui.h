#pragma once
// Styled text runs laid out and drawn with the toolkit's painter.
#include <imgui.h>

#include "app/frame/gui_fonts.h"
#include "app/markup/layout_job.h"

namespace orlune {

// Size the job takes when wrapped at its width.
ImVec2 measure_layout_job(const GuiFonts& fonts, const LayoutJob& job);
// Draws the job at the cursor as one item and returns its size.
ImVec2 draw_layout_job(const GuiFonts& fonts, const LayoutJob& job);
// Draws the job with its top-left corner at `origin`, adding no item.
ImVec2 paint_layout_job(ImDrawList* draw_list, const GuiFonts& fonts, const LayoutJob& job, ImVec2 origin);

}  // namespace orlune
