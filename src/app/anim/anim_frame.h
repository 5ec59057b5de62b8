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
};

// The glyphs drawn this frame, line after line; glyphs hidden by the effect
// are left out.
std::vector<AnimDrawGlyph> anim_frame_glyphs(const AnimFrameParams& params, const std::vector<AnimLine>& lines);

}  // namespace orlune
