#pragma once
// Styled text runs, independent of the GUI toolkit. The markup functions fill
// it; the window draws it (wrapping, fonts, colours, backgrounds, slant,
// strikethrough).
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/model/color.h"

namespace orlune {

enum class FontFamily { Proportional, Monospace, Icons };

struct Strikethrough {
    float width = 1.0f;
    Color color;
    bool operator==(const Strikethrough&) const = default;
};

struct TextRun {
    std::string text;
    FontFamily family = FontFamily::Monospace;
    float size = 15.0f;
    Color color;
    std::optional<Color> background;
    bool italics = false;
    std::optional<Strikethrough> strikethrough;
    bool operator==(const TextRun&) const = default;
};

struct LayoutJob {
    std::vector<TextRun> runs;
    // Owned by the caller, never touched by the markup functions.
    float wrap_width = std::numeric_limits<float>::infinity();
    float first_row_min_height = 0.0f;
};

}  // namespace orlune
