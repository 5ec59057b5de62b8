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
namespace {

void wrapped_label(const GuiFonts& fonts, const ClientApp& app, const std::string& markup) {
    LayoutJob job;
    fill_layout_job_from_texts(markup_style(app), markup, job);
    job.wrap_width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    if (job.runs.empty()) {
        // An empty line still takes its row.
        ImGui::Dummy(ImVec2(1.0f, app.font_size));
        return;
    }
    draw_layout_job(fonts, job);
}

}  // namespace

float mono_space_width(const GuiFonts& fonts, float size) {
    ImFont* font = fonts.pick(FontFamily::Monospace, size);
    return font ? font->GetCharAdvance(' ') * size / font->FontSize : 0.0f;
}

void draw_panel_text(const ClientApp& app, const GuiFonts& fonts, std::string_view text,
                     std::optional<PanelTextNodes> nodes) {
    const float sw = mono_space_width(fonts, app.font_size);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    ImGui::BeginGroup();
    std::uint64_t index = 0;
    for (const auto& line : panel_lines(text)) {
        if (line.indent == 0) {
            wrapped_label(fonts, app, line.rest);
        } else {
            // The indent, then the label in a group of its own so every
            // wrapped row starts at the same x.
            const float indent = panel_indent(line.indent, sw, ImGui::GetStyle().ItemSpacing.x);
            ImGui::Dummy(ImVec2(indent, 0.0f));
            ImGui::SameLine();
            ImGui::BeginGroup();
            wrapped_label(fonts, app, line.rest);
            ImGui::EndGroup();
        }
        if (!nodes) continue;
        // Read as shown, without the colour markers.
        std::string plain = strip_formatting(line.rest);
        if (plain.find_first_not_of(" \t") == std::string::npos) continue;
        A11yNode node = a11y_node(a11y_id("ligne_de", nodes->parent ^ index++), nodes->parent, A11yRole::Label,
                                  std::move(plain));
        const ImVec2 at = ImGui::GetItemRectMin();
        const ImVec2 size = ImGui::GetItemRectSize();
        node.bounds = {at.x, at.y, size.x, size.y};
        nodes->tree.add(std::move(node));
    }
    ImGui::EndGroup();
    ImGui::PopStyleVar();
}

}  // namespace orlune
