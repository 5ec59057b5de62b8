#pragma once
// Colours: 8-bit red, green, blue and straight alpha.
#include <cstdint>
#include <optional>
#include <string_view>

namespace orlune {

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
    bool operator==(const Color&) const = default;
};

// Keeps r, g, b; alpha = round(clamp(a, 0, 1) * 255).
Color with_alpha(Color c, float a);
// The highlight colour, following the luminance of the background.
Color accent_color(Color background);
// r, g, b times clamp(k, 0, 1), rounded half away from zero; alpha 255.
Color darken(Color c, float k);
Color lerp_color(Color a, Color b, float t);
// The text colour, or a light grey with its alpha when it would vanish on
// the fill (a dark theme's text on the dark buttons of a light theme).
Color readable_on(Color text, Color fill);
// The toolkit's own text colour on the panels: the dark preset's white while
// it reads on the background, else the theme's text colour, else near-black.
// A light theme would otherwise leave plain labels white on white.
Color toolkit_text_on(Color background, Color foreground);
Color hsv_color(float h, float s, float v);

// CSS hexadecimal colour: "#" and 3, 4, 6 or 8 hex digits, either case.
std::optional<Color> parse_css_color(std::string_view text);

}  // namespace orlune
