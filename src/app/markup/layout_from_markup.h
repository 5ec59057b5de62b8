#pragma once
#include <string_view>

#include "app/markup/layout_job.h"
#include "app/markup/markup_style.h"

namespace orlune {

// Appends the runs of a marked-up text to `job`: plain text in the style's
// colour, each complete colour block styled by its attributes (colour, "bg",
// "it", "stk", "font:icon"). Incomplete markers stay visible as plain text.
// The job is never cleared and its wrapping is left to the caller.
void fill_layout_job_from_texts(const MarkupStyle& style, std::string_view text, LayoutJob& job);

}  // namespace orlune
