/*
 * Turns an animated block's colour texts into the colours it draws with. Missing or unparsable
 * texts fall back to the foreground, to opaque white, or to a wheel of six default hues.
 * palette_blend then reads the palette as a loop, so each colour fades into the next.
 */
#include "app/anim/anim_palette.h"

#include <cmath>
#include <optional>

namespace orlune {

std::array<Color, 6> default_anim_palette() {
    std::array<Color, 6> colours;
    // Six hues evenly spaced around the wheel (k/6), at saturation 0.85 and full value.
    for (int k = 0; k < 6; ++k) colours[k] = hsv_color(static_cast<float>(k) / 6.0f, 0.85f, 1.0f);
    return colours;
}

AnimColors anim_colors(const proto::AnimParams& params, Color foreground) {
    AnimColors out;
    // Missing or unparsable texts both become nullopt, so they take the same fallbacks.
    const auto from = params.color_from ? parse_css_color(*params.color_from) : std::nullopt;
    const auto to = params.color_to ? parse_css_color(*params.color_to) : std::nullopt;
    out.from = from.value_or(foreground);
    out.to = to.value_or(Color{255, 255, 255, 255});
    out.from_given = from.has_value();
    std::vector<Color> listed;
    for (const auto& text : params.colors) {
        // Unparsable entries are dropped, so only valid colours count towards the two-colour
        // threshold below.
        if (auto c = parse_css_color(text)) listed.push_back(*c);
    }
    if (listed.size() >= 2) {
        out.palette = std::move(listed);
    } else if (from && to) {
        out.palette = {*from, *to};
    } else if (listed.size() == 1) {
        out.palette = std::move(listed);
    } else {
        const auto defaults = default_anim_palette();
        out.palette.assign(defaults.begin(), defaults.end());
    }
    return out;
}

Color palette_blend(const std::vector<Color>& palette, double f) {
    if (palette.empty()) return Color{255, 255, 255, 255};
    if (palette.size() == 1) return palette.front();
    const std::size_t L = palette.size();
    // NaN or infinite f reads as 0, that is, the first colour.
    if (!std::isfinite(f)) f = 0.0;
    const double pos = static_cast<double>(L) * f;
    const double k = std::floor(pos);
    // f is in [0, 1); the modulo keeps a value rounded up to 1 in range.
    const std::size_t j = static_cast<std::size_t>(std::fmod(std::fmod(k, static_cast<double>(L)) + L, static_cast<double>(L)));
    const std::size_t j2 = (j + 1) % L;
    return lerp_color(palette[j], palette[j2], static_cast<float>(pos - k));
}

}  // namespace orlune
