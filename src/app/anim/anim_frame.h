#pragma once
// One frame of a playing block: where each glyph is drawn and in which
// colour, from the block's timing. No toolkit needed, so tests read it.
#include <string_view>
#include <vector>

#include "app/anim/anim_layout.h"
#include "app/anim/anim_palette.h"
#include "app/anim/anim_timing.h"

namespace orlune {

inline constexpr std::u32string_view kDecodeAlphabet = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&@?";

// The usual bounce-out curve.
double bounce_out(double q);

struct AnimDrawGlyph {
    char32_t ch = 0;
    float x = 0.0f;  // top-left corner, from the block's top-left
    float y = 0.0f;
    Color color;
    FontFamily family = FontFamily::Monospace;
};

struct AnimFrameParams {
    const proto::AnimSpec& spec;
    const AnimTiming& timing;
    const AnimGeometry& geometry;
    const AnimColors& colors;
    float cw = 0.0f;  // space advance
    float rh = 0.0f;  // row height
    // The block's line that the first of the lines given is.
    std::size_t first_line = 0;
};

// How far a glyph's effect moves it from its own row, in rows (gather
// throws glyphs three rows away).
inline constexpr float kAnimRowReach = 4.0f;

struct AnimLineRange {
    std::size_t first = 0;
    std::size_t end = 0;  // one past the last
    bool operator==(const AnimLineRange&) const = default;
};

// The lines of the block whose glyphs may be seen in the band [top, bottom)
// (from the block's top-left corner), taking their effect's reach into
// account; the others are never laid out or moved.
AnimLineRange anim_lines_in_view(const AnimGeometry& geometry, float rh, std::size_t line_count, float top,
                                 float bottom);

// The glyphs drawn this frame, line after line, for the lines from
// `first_line` on; glyphs hidden by the effect are left out.
std::vector<AnimDrawGlyph> anim_frame_glyphs(const AnimFrameParams& params, const std::vector<AnimLine>& lines);

}  // namespace orlune
