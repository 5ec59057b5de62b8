/*
 * Turns laid-out lines into the glyphs of one animation frame: each glyph starts at its line
 * position, shifted by the zone's alignment, and the spec's animation type moves, recolours, hides
 * or swaps it from the timing, geometry and colours passed in. Pseudo-random choices come from
 * unit_hash of frame tick counters and glyph indices. anim_lines_in_view picks which lines a
 * caller lays out at all.
 */
#include "app/anim/anim_frame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/anim/anim_hash.h"

namespace orlune {
namespace {

using proto::AnimationType;

constexpr Color kWhite{255, 255, 255, 255};

double clamp01(double x) {
    // NaN, as from zero divided by a zero duration, becomes 0 instead of reaching clamp.
    if (std::isnan(x)) return 0.0;
    return std::clamp(x, 0.0, 1.0);
}

double frac(double x) { return x - std::floor(x); }

Color alpha_byte(Color c, std::uint8_t a) {
    c.a = a;
    return c;
}

// Start of glyph i's own half-cycle for bounce and rise.
double staggered_half(const AnimTiming& t, std::size_t i, std::size_t n) {
    // Glyph i waits 0.5·D·i/n, then takes 0.5·D to reach 1: with D 2 and n 4, glyph 2 starts at
    // 0.5 and is at 0.5 when t is 1; the last glyph ends before D.
    const double delay = 0.5 * t.D * static_cast<double>(i) / static_cast<double>(n);
    return clamp01((t.t - delay) / (0.5 * t.D));
}

}  // namespace

// Rises from 0 at q 0 to exactly 1 at q 1 in four parabolic arcs, each later arc smaller, which
// reads as a landing with shrinking bounces.
double bounce_out(double q) {
    constexpr double n1 = 7.5625;
    constexpr double d1 = 2.75;
    if (q < 1.0 / d1) return n1 * q * q;
    if (q < 2.0 / d1) {
        q -= 1.5 / d1;
        return n1 * q * q + 0.75;
    }
    if (q < 2.5 / d1) {
        q -= 2.25 / d1;
        return n1 * q * q + 0.9375;
    }
    q -= 2.625 / d1;
    return n1 * q * q + 0.984375;
}

std::vector<AnimDrawGlyph> anim_frame_glyphs(const AnimFrameParams& params, const std::vector<AnimLine>& lines) {
    const auto& spec = params.spec;
    const auto& t = params.timing;
    const auto& g = params.geometry;
    const auto& colors = params.colors;
    const double E = t.E;
    const double W = g.W;
    const double rh = params.rh;
    const double cw = params.cw;
    const float a = anim_align_factor(spec.zone.align);
    const std::uint32_t s12 = anim_tick(E, 12.0);
    const std::uint32_t s20 = anim_tick(E, 20.0);
    const std::size_t L = colors.palette.size();

    std::vector<AnimDrawGlyph> out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto& line = lines[k];
        const std::size_t n = line.glyphs.size();
        const float x_line = g.inner_x + std::max(0.0f, g.W - line.width) * a;
        // Rows count from first_line, so a caller passing only the lines in view still gets each
        // at its own row.
        const float y_line = g.lines_y + static_cast<float>(params.first_line + k) * params.rh;
        for (std::size_t i = 0; i < n; ++i) {
            const auto& glyph = line.glyphs[i];
            const double di = static_cast<double>(i);
            const double dn = static_cast<double>(n);
            const auto ui = static_cast<std::uint32_t>(i);
            double x = x_line + glyph.offset;
            double y = y_line;
            Color c = glyph.color;
            char32_t ch = glyph.ch;
            bool drawn = true;
            switch (spec.animation) {
            case AnimationType::None:
                break;
            case AnimationType::Converge: {
                const bool left = converge_left_group(spec.params.split, i, n);
                const double r = static_cast<double>(converge_rank(spec.params.split, i, n));
                const double q = apply_easing(spec.params.easing, clamp01((t.t - r * t.d) / t.D));
                // The left group starts one space left of the inner area, the right group at its
                // right edge; with sx 0 and a place of 100, q 0.25 puts the glyph at 25.
                const double sx = left ? g.inner_x - cw : g.inner_x + W;
                x = sx + (x - sx) * q;
                if (colors.from_given) c = lerp_color(colors.from, c, static_cast<float>(q));
                if (spec.params.fade_in) c = with_alpha(c, static_cast<float>(q));
                break;
            }
            case AnimationType::Typewriter:
                // With n 10 and p 0.35, p·n is 3.5, so glyphs 0 to 2 are drawn.
                drawn = t.p * dn >= di + 1.0;
                break;
            case AnimationType::Fade:
                c = with_alpha(c, static_cast<float>(t.e));
                break;
            case AnimationType::Slide:
                x -= (1.0 - t.e) * W;
                break;
            case AnimationType::Wave:
                y += std::sin(0.5 * di + 5.0 * E) * 0.3 * rh;
                break;
            case AnimationType::Rainbow:
                c = hsv_color(static_cast<float>(frac(0.03 * di + 0.3 * E)), 0.9f, 1.0f);
                break;
            case AnimationType::Blink:
                // On for 0.4 s, off for 0.4 s: E 0.9 falls in window 2, even, so drawn.
                drawn = std::fmod(std::floor(E / 0.4), 2.0) == 0.0;
                break;
            case AnimationType::Scroll:
                // At u 0 the line sits just past the right edge, at u 1 a full line width left of
                // its place.
                x = g.inner_x + glyph.offset + W - (W + line.width) * t.u;
                break;
            case AnimationType::Bounce: {
                const double q = staggered_half(t, i, n);
                drawn = q > 0.0;
                y -= (1.0 - bounce_out(q)) * 1.5 * rh;
                break;
            }
            case AnimationType::Shake:
                x += std::sin(1.3 * di + 41.0 * E) * 0.18 * cw;
                y += std::cos(2.1 * di + 37.0 * E) * 0.18 * cw;
                break;
            case AnimationType::Pulse:
                c = with_alpha(c, static_cast<float>((std::sin(3.5 * E) * 0.5 + 0.5) * 0.85 + 0.15));
                break;
            case AnimationType::Rise: {
                const double q = apply_easing(spec.params.easing, staggered_half(t, i, n));
                y += (1.0 - q) * 1.2 * rh;
                c = with_alpha(c, static_cast<float>(q));
                break;
            }
            case AnimationType::Decode:
                // Glyph i shows a hashed character at alpha 140 until t reaches (i+1)/n of D, so
                // the text resolves left to right; spaces are kept.
                if (ch != U' ' && (di + 1.0) / dn * t.D > t.t) {
                    const double h = unit_hash((s20 ^ ui) * kPhi);
                    ch = kDecodeAlphabet[static_cast<std::size_t>(std::floor(h * 42.0)) % 42];
                    c = alpha_byte(c, 140);
                }
                break;
            case AnimationType::Neon:
                c = alpha_byte(c, unit_hash(s12 + ui * 0x538453D7u) < 0.12 ? 89 : 255);
                break;
            case AnimationType::Sweep: {
                // A highlight centre runs from −3 to n+3 over u and fades over 3 glyphs: with n 10
                // and u 0.5 it is at 5, glyph 5 is white and glyph 3 a third of the way.
                const double s = (dn + 6.0) * t.u - 3.0;
                c = lerp_color(c, kWhite, static_cast<float>(clamp01(1.0 - std::abs(di - s) / 3.0)));
                break;
            }
            case AnimationType::Gather: {
                // Each glyph comes from its own hashed direction, 3 rows away at e 0, and lands as
                // e reaches 1.
                const double angle = 2.0 * std::numbers::pi * unit_hash(ui * kPhi);
                const double dist = (1.0 - t.e) * 3.0 * rh;
                x += std::cos(angle) * dist;
                y += std::sin(angle) * dist;
                c = with_alpha(c, static_cast<float>(t.e));
                break;
            }
            case AnimationType::Gradient:
                c = palette_blend(colors.palette, frac(di / dn - 0.25 * E));
                break;
            case AnimationType::ColorCycle:
                c = palette_blend(colors.palette, frac(0.3 * E));
                break;
            case AnimationType::ColorPulse:
                c = lerp_color(colors.from, colors.to, static_cast<float>(std::sin(3.0 * E) * 0.5 + 0.5));
                break;
            case AnimationType::ColorWipe:
                // The boundary runs from −2 to n+2, so every glyph starts with from and ends with
                // to.
                c = (dn + 4.0) * t.u - 2.0 > di ? colors.to : colors.from;
                break;
            case AnimationType::Flicker: {
                const double h = unit_hash((s12 ^ ui) * kPhi);
                c = colors.palette[static_cast<std::size_t>(std::floor(static_cast<double>(L) * h)) % L];
                break;
            }
            }
            if (!drawn) continue;
            out.push_back(AnimDrawGlyph{ch, static_cast<float>(x), static_cast<float>(y), c, glyph.family});
        }
    }
    return out;
}

AnimLineRange anim_lines_in_view(const AnimGeometry& geometry, float rh, std::size_t line_count, float top,
                                 float bottom) {
    if (line_count == 0 || !(rh > 0.0f) || !(bottom > top)) return {};
    // Rows reaching into [top, bottom] relative to lines_y, widened by kAnimRowReach rows each
    // way, then clamped to [0, line_count]: top 0 with lines_y 20 and rh 16 gives −1.25 before
    // widening, so first ends at 0.
    const double first = std::floor((static_cast<double>(top) - geometry.lines_y) / rh - kAnimRowReach);
    const double end = std::ceil((static_cast<double>(bottom) - geometry.lines_y) / rh + kAnimRowReach);
    const double count = static_cast<double>(line_count);
    const auto clamp_to = [&](double v) { return static_cast<std::size_t>(std::clamp(v, 0.0, count)); };
    return {clamp_to(first), clamp_to(end)};
}

}  // namespace orlune
