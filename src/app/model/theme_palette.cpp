/*
 * Derives the palette from the theme's two colours. Each text colour goes through
 * with_min_contrast at kTextContrast against the fill it is drawn on, and takes the nearest
 * same-hue colour when it falls short. The background is made opaque first. Backgrounds counted as
 * light get title bars blended from the background, and dark ones get the dark preset's fixed
 * colours. theme_palette_for rebuilds the palette only when either colour changes, and text_pairs
 * lists each text with its fill so that tests can check the ratios.
 */
#include "app/model/theme_palette.h"

#include "app/model/contrast.h"

#include <optional>

namespace orlune {
namespace {

constexpr Color kErrorRed{192, 57, 43, 255};
constexpr Color kOnlineGreen{63, 168, 95, 255};
constexpr Color kConnected{0x0a, 0x91, 0x47, 255};
constexpr Color kDisconnected{0x78, 0x0f, 0x07, 255};
constexpr Color kWelcomeButtonFill{28, 34, 32, 255};
constexpr Color kDarkButtonFill{16, 20, 19, 255};
constexpr Color kWeakGrey{128, 128, 128, 255};
// The dark preset's title bars, under its white text.
constexpr Color kPresetTitle{10, 10, 10, 255};
constexpr Color kPresetTitleActive{41, 74, 122, 255};
constexpr Color kPresetTitleCollapsed{0, 0, 0, 130};

Color readable(Color text, Color fill) { return with_min_contrast(text, fill, kTextContrast); }

// A relative luminance above 0.18 takes the light-theme branch.
bool is_light(Color c) { return relative_luminance(c) > 0.18; }

}  // namespace

ThemePalette theme_palette(Color background, Color foreground) {
    ThemePalette p;
    // A translucent theme background is made opaque, because contrast is measured against an
    // opaque fill.
    const Color bg = with_alpha(background, 1.0f);
    p.background = bg;
    p.text = readable(toolkit_text_on(bg, foreground), bg);
    p.weak_text = readable(kWeakGrey, bg);
    p.accent = readable(accent_color(bg), bg);
    // Built from the accent after that colour has already been adjusted, then adjusted again: at
    // 0.8 alpha it is blended over the background and can fall back under the ratio.
    p.tagline = readable(with_alpha(p.accent, 0.8f), bg);
    if (is_light(bg)) {
        // Light title bars for a light theme: the dark preset's would leave
        // its dark text unreadable.
        p.title_bar = lerp_color(bg, p.text, 0.10f);
        p.title_bar_active = lerp_color(bg, p.accent, 0.30f);
        // In a light theme, a collapsed bar looks the same as a plain one.
        p.title_bar_collapsed = p.title_bar;
        p.welcome_button_fill = lerp_color(bg, p.accent, 0.10f);
    } else {
        p.title_bar = kPresetTitle;
        p.title_bar_active = kPresetTitleActive;
        p.title_bar_collapsed = kPresetTitleCollapsed;
        p.welcome_button_fill = kWelcomeButtonFill;
    }
    p.body = readable(with_alpha(foreground, 1.0f), bg);
    p.error = readable(kErrorRed, bg);
    p.online = readable(kOnlineGreen, bg);
    p.connecting = readable(with_alpha(foreground, 0.6f), bg);
    // Checked against the button's own fill rather than the background, since that fill is what
    // the text sits on.
    p.welcome_button_text = readable(accent_color(bg), p.welcome_button_fill);
    p.legal_toggle = readable(with_alpha(foreground, 0.7f), bg);
    p.legal_text = readable(with_alpha(foreground, 0.75f), bg);
    p.news_meta = readable(with_alpha(foreground, 0.6f), bg);
    p.connected = readable(kConnected, bg);
    p.disconnected = readable(kDisconnected, bg);
    // The same fixed dark fill in every theme, so the button texts below are measured against it
    // and not against the background.
    p.dark_button_fill = kDarkButtonFill;
    // readable_on picks a text for the dark fill first, and readable then makes sure the chosen
    // colour reaches 4.5:1 on that fill.
    p.banner_button_text = readable(readable_on(with_alpha(foreground, 179.0f / 255.0f), kDarkButtonFill), kDarkButtonFill);
    p.command_button_text = readable(readable_on(with_alpha(foreground, 0.85f), kDarkButtonFill), kDarkButtonFill);
    p.clock_text = readable(with_alpha(foreground, 140.0f / 255.0f), bg);
    p.completion_text = readable(with_alpha(foreground, 191.0f / 255.0f), bg);
    p.hint_text = readable(with_alpha(foreground, 140.0f / 255.0f), bg);
    return p;
}

// A function-local static holds the last inputs and their palette. Calls with the same two colours
// return it without any recomputation, and a change of either colour overwrites it in place. A
// reference taken earlier therefore sees the new palette, and the single static is why callers
// must stay on the GUI thread.
const ThemePalette& theme_palette_for(Color background, Color foreground) {
    struct Cached {
        Color background, foreground;
        ThemePalette palette;
    };
    static std::optional<Cached> cached;
    // Colours are compared exactly, so a change in alpha alone also rebuilds the palette.
    if (!cached || cached->background != background || cached->foreground != foreground) {
        cached = Cached{background, foreground, theme_palette(background, foreground)};
    }
    return cached->palette;
}

// One pair for each text colour, named in the client's language so that a failing test points at
// the screen element.
std::vector<TextOnFill> text_pairs(const ThemePalette& p) {
    return {
        {"texte", p.text, p.background},
        {"texte atténué", p.weak_text, p.background},
        {"barre de titre", p.text, p.title_bar},
        {"barre de titre active", p.text, p.title_bar_active},
        {"barre de titre repliée", p.text, p.title_bar_collapsed},
        {"accent", p.accent, p.background},
        {"devise", p.tagline, p.background},
        {"texte du thème", p.body, p.background},
        {"erreur", p.error, p.background},
        {"en ligne", p.online, p.background},
        {"connexion", p.connecting, p.background},
        {"bouton d'accueil", p.welcome_button_text, p.welcome_button_fill},
        {"mentions (bascule)", p.legal_toggle, p.background},
        {"mentions", p.legal_text, p.background},
        {"nouvelles (dates)", p.news_meta, p.background},
        {"Connecté", p.connected, p.background},
        {"Déconnecté", p.disconnected, p.background},
        {"bouton du bandeau", p.banner_button_text, p.dark_button_fill},
        {"boutons de commande", p.command_button_text, p.dark_button_fill},
        {"heure locale", p.clock_text, p.background},
        {"complétions", p.completion_text, p.background},
        {"indication", p.hint_text, p.background},
    };
}

}  // namespace orlune
