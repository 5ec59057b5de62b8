/*
 * Works out where an animated block is in its cycle from the spec, the largest converge rank, the
 * start time and the frame time. anim_timing derives the cycle length D and the period P, which
 * adds the converge stagger. It then finds the time within the period, the progress clamped to [0,
 * 1], and that progress eased. anim_max_rank gives the rank that the stagger is built from.
 * anim_finished answers only whether playback has ended, and it skips counting the characters when
 * the rank cannot matter.
 */
#include "app/anim/anim_timing.h"

#include <algorithm>
#include <cmath>

#include "app/markup/colored_chars.h"

namespace orlune {
namespace {

double clamp_unit(double x) {
    // std::clamp would let NaN through, so NaN is mapped to 0 first.
    if (std::isnan(x)) return 0.0;
    return std::clamp(x, 0.0, 1.0);
}

// A floor of 1 ms keeps D above zero. For example, 1500 ms gives 1.5 s.
double cycle_seconds(const proto::AnimSpec& spec) { return std::max<double>(spec.duration_ms, 1.0) / 1000.0; }

// The converge stagger added to the cycle: capped at 0.6 of it.
double stagger_total(const proto::AnimSpec& spec, std::size_t max_rank, double D) {
    if (spec.animation != proto::AnimationType::Converge) return 0.0;
    const double S = spec.params.stagger_ms / 1000.0;
    // Example: a stagger of 20 ms and rank 50 ask for 1.0 s. With D at 1.5 s the cap of 0.9 s
    // applies.
    return std::min(S * static_cast<double>(max_rank), 0.6 * D);
}

bool finished_after(const proto::AnimSpec& spec, double period, double elapsed) {
    if (spec.animation == proto::AnimationType::None) return true;
    // Zero cycles means the block loops for as long as it is shown.
    if (spec.cycles == 0) return false;
    return elapsed >= static_cast<double>(spec.cycles) * period;
}

}  // namespace

double apply_easing(proto::AnimEasing easing, double x) {
    x = clamp_unit(x);
    switch (easing) {
    case proto::AnimEasing::EaseOut:
        return 1.0 - (1.0 - x) * (1.0 - x);
    case proto::AnimEasing::EaseInOut:
        // Two quadratic halves that meet at 0.5 with value 0.5.
        return x < 0.5 ? 2.0 * x * x : 1.0 - (2.0 - 2.0 * x) * (2.0 - 2.0 * x) / 2.0;
    case proto::AnimEasing::Linear:
        break;
    }
    return x;
}

bool converge_left_group(proto::AnimSplit split, std::size_t i, std::size_t n) {
    if (split == proto::AnimSplit::Alternate) return i % 2 == 0;
    // Without Alternate the first half goes left: for n = 5, indices 0, 1 and 2 go left, since 2·2
    // < 5.
    return 2 * i < n;
}

std::size_t converge_rank(proto::AnimSplit split, std::size_t i, std::size_t n) {
    // The rank is the distance from the glyph's own edge. For n = 5 split in halves, the ranks are
    // 0, 1, 2, 1, 0.
    return converge_left_group(split, i, n) ? i : n - 1 - i;
}

std::size_t anim_max_rank(Color foreground, const proto::AnimSpec& spec) {
    std::size_t best = 0;
    for (const auto& line : spec.lines) {
        const std::size_t n = parse_colored_chars(foreground, line).size();
        for (std::size_t i = 0; i < n; ++i) best = std::max(best, converge_rank(spec.params.split, i, n));
    }
    return best;
}

AnimTiming anim_timing(const proto::AnimSpec& spec, std::size_t max_rank, double start, double now) {
    AnimTiming t;
    t.D = cycle_seconds(spec);
    t.E = std::max(0.0, now - start);
    if (std::isnan(t.E)) t.E = 0.0;
    const double added = stagger_total(spec, max_rank, t.D);
    // The added stagger is spread evenly over the ranks: 0.9 s over rank 50 is 0.018 s per rank.
    t.d = max_rank == 0 ? 0.0 : added / static_cast<double>(max_rank);
    t.P = t.D + added;
    t.finished = finished_after(spec, t.P, t.E);
    // Once finished, t is pinned at the end of the period, so p is 1. Otherwise t wraps within P.
    // In the stagger tail, u goes past 1: with D 1.5, P 2.4 and t 2.0, u is 1.33 while p stays 1.
    t.t = t.finished ? t.P : std::fmod(t.E, t.P);
    t.u = t.t / t.D;
    t.p = clamp_unit(t.u);
    t.e = apply_easing(spec.params.easing, t.p);
    return t;
}

bool anim_finished(const proto::AnimSpec& spec, std::size_t max_rank, double elapsed) {
    const double D = cycle_seconds(spec);
    return finished_after(spec, D + stagger_total(spec, max_rank, D), elapsed);
}

bool anim_finished(Color foreground, const proto::AnimSpec& spec, double elapsed) {
    // Only converge has a rank-dependent period: spare the others the count.
    const std::size_t rank =
        spec.animation == proto::AnimationType::Converge && spec.params.stagger_ms > 0 ? anim_max_rank(foreground, spec) : 0;
    return anim_finished(spec, rank, elapsed);
}

}  // namespace orlune
