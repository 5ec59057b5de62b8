#pragma once
// A block laid out on a grid of 10 by 20 points, every character one cell.
#include "app/anim/anim_frame.h"

namespace orlune::test {

inline constexpr float kCw = 10.0f;
inline constexpr float kRh = 20.0f;
inline constexpr Color kFg{224, 224, 224, 255};

inline proto::AnimSpec block(proto::AnimationType type, std::vector<std::string> lines, std::uint32_t duration_ms = 1000,
                             std::uint32_t cycles = 1) {
    proto::AnimSpec spec;
    spec.animation = type;
    spec.lines = std::move(lines);
    spec.duration_ms = duration_ms;
    spec.cycles = cycles;
    return spec;
}

// The glyphs of one frame, `now` seconds after the block started, in a
// column `available` points wide.
inline std::vector<AnimDrawGlyph> frame_at(const proto::AnimSpec& spec, double now, float available = 400.0f) {
    const MarkupStyle style{15.0f, kFg};
    std::vector<AnimLine> lines;
    for (const auto& text : spec.lines) {
        lines.push_back(anim_line(style, text, [](char32_t, FontFamily) { return kCw; }));
    }
    const auto timing = anim_timing(spec, anim_max_rank(kFg, spec), 0.0, now);
    const auto geometry = anim_geometry(spec, available, kCw, kCw, kRh);
    const auto colors = anim_colors(spec.params, kFg);
    return anim_frame_glyphs(AnimFrameParams{spec, timing, geometry, colors, kCw, kRh}, lines);
}

inline std::u32string chars_of(const std::vector<AnimDrawGlyph>& glyphs) {
    std::u32string out;
    for (const auto& g : glyphs) out += g.ch;
    return out;
}

}  // namespace orlune::test
