#pragma once
// The colours of every text the client draws itself, and of what it draws
// them on, made from the theme's two colours so that each reads at 4.5:1 in
// any theme the server sends.
#include <vector>

#include "app/model/color.h"

namespace orlune {

struct ThemePalette {
    Color background;
    // The toolkit's plain text, its dimmed text (a book's version), and the
    // title bars of floating windows (book, map, journal window) under it.
    Color text;
    Color weak_text;
    Color title_bar;
    Color title_bar_active;
    Color title_bar_collapsed;
    Color accent;
    Color tagline;
    // The theme's own text colour where the client draws its own texts in
    // it (the welcome screen's introduction).
    Color body;
    // The welcome screen.
    Color error;
    Color online;
    Color connecting;
    Color welcome_button_fill;
    Color welcome_button_text;
    Color legal_toggle;
    Color legal_text;
    // The news panel's page range and article headers.
    Color news_meta;
    // The left panel's connection label.
    Color connected;
    Color disconnected;
    // The dark buttons of the top bar and of the narrow window.
    Color dark_button_fill;
    Color banner_button_text;
    Color command_button_text;
    // The local clock of the top bar, the completions and the hint under the input line.
    Color clock_text;
    Color completion_text;
    Color hint_text;
};

ThemePalette theme_palette(Color background, Color foreground);
// The same, made again only when the theme's colours change: every frame
// asks for it. GUI thread only.
const ThemePalette& theme_palette_for(Color background, Color foreground);

// Each text colour with what it is drawn on, named for a failing test.
struct TextOnFill {
    const char* name;
    Color text;
    Color fill;
};
std::vector<TextOnFill> text_pairs(const ThemePalette& palette);

}  // namespace orlune
