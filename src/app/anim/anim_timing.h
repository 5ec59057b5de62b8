#pragma once
// When an animated block is in its cycle: pure functions of the block, its
// start time and the frame time.
#include <cstddef>

#include "app/model/color.h"
#include "protocol/messages.h"

namespace orlune {

// x clamped to [0, 1] first.
double apply_easing(proto::AnimEasing easing, double x);

// Whether glyph i of n belongs to the group that comes in from the left.
bool converge_left_group(proto::AnimSplit split, std::size_t i, std::size_t n);
// The glyph's converge rank: i in the left group, n - 1 - i in the other.
std::size_t converge_rank(proto::AnimSplit split, std::size_t i, std::size_t n);
// The highest rank over all lines (characters counted as the colour parser
// yields them); 0 for a block without characters.
std::size_t anim_max_rank(Color foreground, const proto::AnimSpec& spec);

struct AnimTiming {
    double D = 0.001;  // one cycle, seconds
    double P = 0.001;  // period: D plus the converge stagger
    double d = 0.0;    // converge delay per rank
    double E = 0.0;    // seconds since the block arrived
    double t = 0.0;    // time in the cycle
    double u = 0.0;    // t / D, not clamped
    double p = 0.0;    // u clamped to [0, 1]
    double e = 0.0;    // p eased
    bool finished = false;
};

AnimTiming anim_timing(const proto::AnimSpec& spec, std::size_t max_rank, double start, double now);

// Type none: at once; cycles 0: never; else after cycles periods.
bool anim_finished(const proto::AnimSpec& spec, std::size_t max_rank, double elapsed);
bool anim_finished(Color foreground, const proto::AnimSpec& spec, double elapsed);

}  // namespace orlune
