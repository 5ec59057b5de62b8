#include "app/model/contrast.h"

#include <cmath>

namespace orlune {
namespace {

double linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Color over(Color text, Color background) {
    const double a = text.a / 255.0;
    auto mix = [a](std::uint8_t t, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(b + (t - b) * a));
    };
    return Color{mix(text.r, background.r), mix(text.g, background.g), mix(text.b, background.b), 255};
}

// The text's red, green and blue moved a fraction t of the way to `to`.
Color toward(Color text, std::uint8_t to, double t) {
    auto mix = [t, to](std::uint8_t c) { return static_cast<std::uint8_t>(std::lround(c + (to - c) * t)); };
    return Color{mix(text.r), mix(text.g), mix(text.b), text.a};
}

bool reaches(Color text, Color background, double ratio) { return contrast_ratio(text, background) >= ratio; }

// The least fraction toward `to` that reaches the ratio: the luminance moves
// one way along the mix, so the first fraction past the needed luminance is
// the answer even when the way there crosses the background's own.
std::optional<Color> least_mix(Color text, Color background, std::uint8_t to, double ratio) {
    const Color end = toward(text, to, 1.0);
    if (!reaches(end, background, ratio)) return std::nullopt;
    const Color bg = over(background, Color{0, 0, 0, 255});
    const double lb = relative_luminance(bg);
    const bool lighter = to == 255;
    auto far_enough = [&](Color c) {
        const double l = relative_luminance(over(c, bg));
        return lighter ? (l + 0.05) >= ratio * (lb + 0.05) : (lb + 0.05) >= ratio * (l + 0.05);
    };
    double lo = 0.0;
    double hi = 1.0;
    for (int i = 0; i < 24; ++i) {
        const double mid = (lo + hi) / 2;
        if (far_enough(toward(text, to, mid))) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    // Rounding the channels may fall just short.
    double t = hi;
    Color c = toward(text, to, t);
    while (!reaches(c, bg, ratio) && t < 1.0) {
        t = std::min(1.0, t + 1.0 / 255.0);
        c = toward(text, to, t);
    }
    return c;
}

}  // namespace

double relative_luminance(Color c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

double contrast_ratio(Color text, Color background) {
    const Color bg = over(background, Color{0, 0, 0, 255});
    const double a = relative_luminance(over(text, bg));
    const double b = relative_luminance(bg);
    return a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05);
}

Color with_min_contrast(Color text, Color background, double ratio) {
    if (reaches(text, background, ratio)) return text;
    const Color bg = over(background, Color{0, 0, 0, 255});
    // The side the text already stands on first: the least change.
    const bool lighter_first = relative_luminance(over(text, bg)) >= relative_luminance(bg);
    for (Color candidate : {text, with_alpha(text, 1.0f)}) {
        for (bool lighter : {lighter_first, !lighter_first}) {
            if (auto c = least_mix(candidate, bg, lighter ? 255 : 0, ratio)) return *c;
        }
    }
    // Out of reach of both (a ratio above what black or white gives).
    return relative_luminance(bg) > 0.18 ? Color{0, 0, 0, 255} : Color{255, 255, 255, 255};
}

}  // namespace orlune
