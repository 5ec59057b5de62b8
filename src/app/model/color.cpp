/*
 * Small colour helpers. Floats are turned into channel bytes by clamping and rounding. A weighted
 * luminance on the 0–255 scale picks readable text and accent colours, with a gap of 96 counting
 * as readable. There is also an HSV conversion and a CSS hexadecimal parser.
 */
#include "app/model/color.h"

#include <algorithm>
#include <cmath>

namespace orlune {
namespace {

// NaN reads as 0 so a bad animation value never turns into undefined casts.
float clamp_unit(float x) {
    if (std::isnan(x)) return 0.0f;
    return std::clamp(x, 0.0f, 1.0f);
}

std::uint8_t to_channel(float value) {
    if (std::isnan(value)) return 0;
    // Rounds before clamping: 127.5 gives 128 and 300.2 gives 255.
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0f, 255.0f));
}

std::optional<std::uint8_t> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

}  // namespace

Color with_alpha(Color c, float a) {
    c.a = to_channel(clamp_unit(a) * 255.0f);
    return c;
}

namespace {
// The weights apply to the raw 0–255 channels with no gamma step, so white scores 255 and black 0.
double luminance_of(Color c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }
}  // namespace

Color readable_on(Color text, Color fill) {
    // Example: black text on (50, 50, 50) has a gap of 50 and gets the light grey; on white the
    // gap is 255 and the text is kept.
    if (std::abs(luminance_of(text) - luminance_of(fill)) >= 96.0) return text;
    return Color{224, 224, 224, text.a};
}

Color toolkit_text_on(Color background, Color foreground) {
    const Color preset{255, 255, 255, 255};
    // Tries white first, then the foreground made opaque, then near-black. White passes on any
    // background whose luminance is at most 159.
    if (std::abs(luminance_of(preset) - luminance_of(background)) >= 96.0) return preset;
    if (std::abs(luminance_of(foreground) - luminance_of(background)) >= 96.0) return with_alpha(foreground, 1.0f);
    return Color{26, 26, 26, 255};
}

Color accent_color(Color background) {
    const double luminance = 0.2126 * background.r + 0.7152 * background.g + 0.0722 * background.b;
    // Backgrounds below mid luminance count as dark and get the light accent.
    if (luminance < 128.0) return Color{63, 208, 160, 255};
    return Color{10, 96, 72, 255};
}

Color darken(Color c, float k) {
    const float f = clamp_unit(k);
    // The alpha is set to 255 whatever c's alpha was.
    return Color{to_channel(c.r * f), to_channel(c.g * f), to_channel(c.b * f), 255};
}

Color lerp_color(Color a, Color b, float t) {
    const float k = clamp_unit(t);
    auto mix = [k](std::uint8_t x, std::uint8_t y) {
        const float fx = x;
        // Every channel, alpha included, uses the clamped t: halfway between 0 and 255 is 127.5,
        // rounded to 128.
        return to_channel(fx + (static_cast<float>(y) - fx) * k);
    };
    return Color{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

Color hsv_color(float h, float s, float v) {
    if (!std::isfinite(h)) h = 0.0f;
    // Keeps only the fractional part, so 1.25 and -0.75 both become 0.25.
    h -= std::floor(h);
    const float h6 = h * 6.0f;
    const float sector = std::floor(h6);
    const float f = h6 - sector;
    // s and v are not clamped; to_channel clamps the final channels, so a v above 1 saturates at
    // 255.
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    // h6 can round up to 6.0 for h just below 1.
    switch (static_cast<int>(sector) % 6) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
    }
    return Color{to_channel(r * 255.0f), to_channel(g * 255.0f), to_channel(b * 255.0f), 255};
}

std::optional<Color> parse_css_color(std::string_view text) {
    if (text.empty() || text.front() != '#') return std::nullopt;
    const std::string_view hex = text.substr(1);
    // "#" alone or "#12345" fail here, before any digit is read.
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
    std::uint8_t d[8] = {};
    for (std::size_t i = 0; i < hex.size(); ++i) {
        const auto digit = hex_digit(hex[i]);
        if (!digit) return std::nullopt;
        // d holds at most eight digits; unused entries stay 0.
        d[i] = *digit;
    }
    // The alpha stays at Color's default of 255 unless the text carries one.
    Color c;
    if (hex.size() <= 4) {
        // Short forms repeat each digit: #f80 is #ff8800.
        c.r = static_cast<std::uint8_t>(d[0] * 17);
        c.g = static_cast<std::uint8_t>(d[1] * 17);
        c.b = static_cast<std::uint8_t>(d[2] * 17);
        if (hex.size() == 4) c.a = static_cast<std::uint8_t>(d[3] * 17);
    } else {
        c.r = static_cast<std::uint8_t>(d[0] * 16 + d[1]);
        c.g = static_cast<std::uint8_t>(d[2] * 16 + d[3]);
        c.b = static_cast<std::uint8_t>(d[4] * 16 + d[5]);
        // In the 8-digit form the last pair is alpha: "#ff000080" gives alpha 128.
        if (hex.size() == 8) c.a = static_cast<std::uint8_t>(d[6] * 16 + d[7]);
    }
    return c;
}

}  // namespace orlune
