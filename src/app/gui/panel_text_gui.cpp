/*
 * Lays out and draws a panel text: each line feed starts a line, its leading spaces become a left
 * offset, and the rest is wrapped beside that offset. panel_text_key gathers the inputs the layout
 * uses, and make_panel_form builds one laid-out line per text line, each stacked under the last by
 * its height. draw_panel_form paints the lines in sight, reserves the whole block as one item and
 * can add one screen-reader label per line with readable text. draw_panel_text does all three on
 * each call.
 */
#include <algorithm>

#include <imgui.h>

#include "app/client_app.h"
#include "app/gui/boxes_gui.h"
#include "app/gui/client_markup_style.h"
#include "app/gui/layout_job_gui.h"
#include "app/gui/panel_text.h"
#include "app/markup/layout_from_markup.h"
#include "app/markup/strip_formatting.h"

namespace orlune {

float mono_space_width(const GuiFonts& fonts, float size) {
    ImFont* font = fonts.pick(FontFamily::Monospace, size);
    // Width of the monospace space scaled to `size`; 0 when no font is found, which leaves an
    // indented line with only the item spacing as its offset.
    return font ? font->GetCharAdvance(' ') * size / font->FontSize : 0.0f;
}

PanelTextKey panel_text_key(const ClientApp& app, const GuiFonts& fonts, std::string_view text) {
    return PanelTextKey{text_print(text), std::max(1.0f, ImGui::GetContentRegionAvail().x), markup_style(app),
                        fonts.base_size, mono_space_width(fonts, app.font_size), ImGui::GetStyle().ItemSpacing.x};
}

PanelForm make_panel_form(const ClientApp& app, const GuiFonts& fonts, std::string_view text, const PanelTextKey& key) {
    PanelForm form;
    const FontAdvances advances(fonts);
    for (auto& line : panel_lines(text)) {
        PanelFormLine out;
        // An indented line wraps as a whole beside its indent.
        if (line.indent > 0) out.x = panel_indent(line.indent, key.space_width, key.item_spacing) + key.item_spacing;
        out.top = form.height;
        // The wrap width never falls below 1, even when the indent is wider than the panel.
        out.job.wrap_width = std::max(1.0f, key.width - out.x);
        fill_layout_job_from_texts(key.style, line.rest, out.job);
        if (out.job.runs.empty()) {
            // An empty line still takes its row.
            out.height = app.font_size;
        } else {
            out.layout = lay_out_text(out.job, advances);
            out.height = std::max(out.layout.height, 1.0f);
        }
        std::string plain = strip_formatting(line.rest);
        // A line of only spaces and tabs keeps no plain text, so no label is made for it.
        if (plain.find_first_not_of(" \t") != std::string::npos) out.plain = std::move(plain);
        form.height += out.height;
        form.lines.push_back(std::move(out));
    }
    return form;
}

void draw_panel_form(const GuiFonts& fonts, const PanelForm& form, std::optional<PanelTextNodes> nodes) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Only the lines in sight are painted.
    const auto [first, end] =
        panel_lines_between(form, dl->GetClipRectMin().y - origin.y, dl->GetClipRectMax().y - origin.y);
    // The width is taken over all lines, not only those painted, so the item's size does not
    // change as the text scrolls.
    float width = 1.0f;
    for (std::size_t i = first; i < end; ++i) {
        const auto& line = form.lines[i];
        if (!line.job.runs.empty()) {
            paint_text_layout(dl, fonts, line.job, line.layout, ImVec2(origin.x + line.x, origin.y + line.top));
        }
    }
    for (const auto& line : form.lines) width = std::max(width, line.x + line.layout.width);
    ImGui::Dummy(ImVec2(width, std::max(form.height, 1.0f)));
    if (!nodes) return;
    std::uint64_t index = 0;
    for (const auto& line : form.lines) {
        if (line.plain.empty()) continue;
        // Each id comes from the parent combined with a count of the labelled lines before this
        // one.
        A11yNode node = a11y_node(a11y_id("ligne_de", nodes->parent ^ index++), nodes->parent, A11yRole::Label, line.plain);
        // Bounds are in screen points, at the line's indent and top.
        node.bounds = {origin.x + line.x, origin.y + line.top, line.layout.width, line.height};
        nodes->tree.add(std::move(node));
    }
}

void draw_panel_text(const ClientApp& app, const GuiFonts& fonts, std::string_view text,
                     std::optional<PanelTextNodes> nodes) {
    draw_panel_form(fonts, make_panel_form(app, fonts, text, panel_text_key(app, fonts, text)), nodes);
}

}  // namespace orlune
