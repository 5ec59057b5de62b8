// Tab stops of the client's own focus ring, and long read-only texts that
// the keyboard walks by line and word.
#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/a11y/a11y_caret.h"
#include "app/client_app.h"
#include "app/gui/gui_frame.h"
#include "app/gui/whole_rows_clip.h"
#include "app/model/frame_plan.h"
#include "common/text.h"

namespace orlune {

// The stop is added before anything else, so the ring's order follows the drawing order.
bool ring_button_stop(GuiFrame& gui, const FramePlan& plan, std::uint64_t node_id, bool pressed) {
    FocusRing& ring = gui.state.ring;
    ring.stops.push_back(node_id);
    // An earlier Tab chose this stop. The toolkit's focus moves to the item just drawn, and its
    // window comes to the front.
    if (ring.target == node_id) {
        ring.target.reset();
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        // Releases any widget still active so that the focus can move.
        if (ImGui::GetActiveID() != 0) ImGui::ClearActiveID();
        ImGui::SetFocusID(ImGui::GetItemID(), window);
        ImGui::FocusWindow(window);
        // Makes the toolkit's focus highlight show on the newly focused button.
        GImGui->NavDisableHighlight = false;
    }
    // A focused item counts only while no widget is active.
    const bool focused = ImGui::IsItemFocused() && ImGui::GetActiveID() == 0;
    if (focused) ring.current = node_id;
    // Space presses a focused button in the toolkit; Enter does it here.
    return pressed || (focused && plan.enter);
}

bool ring_has_focus(const GuiFrame& gui, std::uint64_t node_id) { return gui.state.ring.current == node_id; }

// Breaks each source line into rows with the font's word wrap at the scaled size, joining the rows
// with newlines. Without a font, the text comes back unchanged. Widths under 1 are treated as 1.
std::string wrap_rows(const GuiFonts& fonts, FontFamily family, float size, std::string_view text, float width) {
    ImFont* font = fonts.pick(family, size);
    if (!font) return std::string(text);
    const float scale = size / font->FontSize;
    std::string out;
    bool first = true;
    for (auto line : split_lines(text)) {
        const char* b = line.data();
        const char* e = line.data() + line.size();
        do {
            // An empty source line still yields one empty row, because the do-while runs once.
            const char* end = b == e ? e : font->CalcWordWrapPositionA(scale, b, e, std::max(width, 1.0f));
            // Takes one whole encoded character, at least one byte, so the loop always advances.
            if (end == b && b != e) {
                // Not one character fits: take one anyway.
                char32_t c = 0;
                end = b + std::max<std::size_t>(1, decode_utf8_at(std::string_view(b, static_cast<std::size_t>(e - b)), 0, c));
            }
            if (!first) out += '\n';
            first = false;
            out.append(b, end);
            b = end;
            while (b != e && *b == ' ') ++b;  // a wrapped row starts with its word
        } while (b != e);
    }
    return out;
}

// The field shows the wrapped rows, not the source text, so the caret and the accessibility value
// both index those rows.
void draw_read_only_text(GuiFrame& gui, const ReadOnlyText& text) {
    FocusRing& ring = gui.state.ring;
    ring.stops.push_back(text.node_id);
    // The label is hidden, and the widget id is unique per node.
    const std::string widget = "##" + std::to_string(text.node_id);
    const ImGuiID id = ImGui::GetID(widget.c_str());
    // Tab chose this text in an earlier frame; the keyboard goes to the next widget, the field
    // below.
    if (ring.target == text.node_id) {
        ring.target.reset();
        ImGui::SetKeyboardFocusHere();
    }
    std::string rows = wrap_rows(gui.fonts, FontFamily::Proportional, text.size, text.text, text.width);
    const auto lines = split_lines(rows);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // Example: 3 rows at size 16 give 3 × 16 + 2 = 50 px.
    const float height = static_cast<float>(lines.size()) * text.size + 2.0f;
    {
        ScopedFont font(gui.fonts, FontFamily::Proportional, text.size);
        ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(text.color));
        ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
        // The buffer size counts the terminator. The read-only flag keeps the field from editing
        // the rows.
        ImGui::InputTextMultiline(widget.c_str(), rows.data(), rows.size() + 1, ImVec2(text.width, height),
                                  ImGuiInputTextFlags_ReadOnly | ImGuiInputTextFlags_NoHorizontalScroll);
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor(2);
    }
    // The field holds the keyboard when it owns the active id.
    const bool active = ImGui::GetActiveID() == id;
    if (active) ring.current = text.node_id;
    A11yNode node = a11y_node(text.node_id, a11y_id("window"), A11yRole::MultilineText, text.name);
    node.value = rows;
    node.read_only = true;
    node.focused = active;
    // The caret is read only while the field is active, and only when the toolkit keeps an edit
    // state for it.
    if (ImGuiInputTextState* state = ImGui::GetInputTextState(id); state && active) {
        node.caret = a11y_caret_from_edit(state->Stb.cursor, state->Stb.select_start, state->Stb.select_end);
    }
    node.bounds = {origin.x, origin.y, text.width, height};
    gui.tree.add(std::move(node));
    // Each row is given to the whole-rows clip by its top and bottom.
    if (text.rows) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const float top = origin.y + text.size * static_cast<float>(i);
            text.rows->add(top, top + text.size);
        }
    }
    // Each row gets its own text-run node under the field, with an id made from the node id and
    // the row index.
    const std::string row_name = std::to_string(text.node_id) + ":rangee";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        gui.tree.add(a11y_text_run(a11y_id(row_name, i), text.node_id, lines[i],
                                   {origin.x, origin.y + text.size * static_cast<float>(i), text.width, text.size}));
    }
}

}  // namespace orlune
