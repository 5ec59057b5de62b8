#pragma once
// Box frames and indented panel text, drawn with the toolkit. Drawing code only.
#include <cstddef>
#include <optional>
#include <string_view>

#include <imgui.h>

#include "app/a11y/a11y_tree.h"
#include "app/gui/gui_fonts.h"
#include "app/gui/panel_text.h"
#include "app/model/color.h"

namespace orlune {

class ClientApp;

// A frame of (cols + 2) by (rows + 2) cells of cw by rh whose top-left cell
// starts at (x, y), in `font` at `size`. Adds no item.
void paint_box_border(ImDrawList* draw_list, ImFont* font, float size, std::optional<std::string_view> title, float x,
                      float y, float cw, float rh, std::size_t cols, std::size_t rows, Color border, Color title_color);

// Where a panel text's lines go in the accessibility tree: one label per
// line that has something to read, under `parent`.
struct PanelTextNodes {
    A11yTree& tree;
    std::uint64_t parent;
};

// The text one block per line in the current layout, leading spaces kept as
// an indentation of the whole wrapped line; advances the cursor past it.
void draw_panel_text(const ClientApp& app, const GuiFonts& fonts, std::string_view text,
                     std::optional<PanelTextNodes> nodes = std::nullopt);

// A panel text laid out for the current layout's width, and drawn: the
// status lists keep the form between frames and make it again only when
// its key changes.
PanelTextKey panel_text_key(const ClientApp& app, const GuiFonts& fonts, std::string_view text);
PanelForm make_panel_form(const ClientApp& app, const GuiFonts& fonts, std::string_view text, const PanelTextKey& key);
// At the cursor, as one item; only the lines in sight are painted.
void draw_panel_form(const GuiFonts& fonts, const PanelForm& form, std::optional<PanelTextNodes> nodes);

// Width of a space in the monospace font at `size`.
float mono_space_width(const GuiFonts& fonts, float size);

}  // namespace orlune
