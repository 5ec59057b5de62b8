// The large command buttons and the direction pad of a narrow window.
#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/client_app.h"
#include "app/commands/command_buttons.h"
#include "app/commands/command_buttons_gui.h"
#include "app/gui/layout_job_gui.h"
#include "app/model/frame_plan.h"
#include "app/model/theme_palette.h"

namespace orlune {
namespace {

// State shared by every button in one frame. index numbers the buttons across the block and the
// pad, giving each a distinct toolkit id and accessibility id. focus_first, any_focused and action
// collect what the frame's buttons did with the keyboard and the mouse.
struct ButtonsPass {
    const FramePlan& plan;
    GuiFrame& gui;
    std::uint64_t group;
    bool focus_first = false;
    bool any_focused = false;
    std::optional<ButtonAction> action;
    int index = 0;
};

void one_button(ButtonsPass& pass, const CommandButton& button, ImVec2 size) {
    // The index after the ## keeps each id distinct even where two labels are the same.
    const std::string id = std::string(button.label) + "##commande" + std::to_string(pass.index);
    const bool clicked = ImGui::Button(id.c_str(), size);
    // While any item is held active, as by a pressed mouse, nothing counts as focused.
    bool focused = ImGui::IsItemFocused() && ImGui::GetActiveID() == 0;
    // In the frame that Escape sends the keyboard here, button 0 takes the navigation focus and
    // shows its highlight, once any active item has been released.
    if (pass.focus_first && pass.index == 0) {
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        if (ImGui::GetActiveID() != 0) ImGui::ClearActiveID();
        ImGui::SetFocusID(ImGui::GetItemID(), window);
        ImGui::FocusWindow(window);
        GImGui->NavDisableHighlight = false;
        focused = true;
    }
    pass.any_focused = pass.any_focused || focused;
    // Space presses a focused button in the toolkit; Enter does it here.
    if (clicked || (focused && pass.plan.enter && !pass.focus_first)) pass.action = ButtonAction{button.kind, button.text};
    // Each button also enters the accessibility tree under the group, with its screen rectangle,
    // its focus and its spoken name.
    A11yNode node = a11y_node(a11y_id("commande", static_cast<std::uint64_t>(pass.index)), pass.group,
                              A11yRole::Button, spoken_label(button));
    node.bounds = {ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y, size.x, size.y};
    node.focused = focused;
    pass.gui.tree.add(std::move(node));
    ++pass.index;
}

// The widest command label in the buttons' font, with the button's margins.
float widest_label(const ClientApp& app, const GuiFonts& fonts) {
    float widest = 0.0f;
    for (const auto& button : kCommandButtons) {
        LayoutJob job;
        job.runs.push_back(TextRun{button.label, FontFamily::Monospace, 0.9f * app.font_size, Color{}, std::nullopt,
                                   false, std::nullopt});
        widest = std::max(widest, measure_layout_job(fonts, job).x);
    }
    // Rounded up so the chosen width never falls a fraction short of the label.
    return std::ceil(widest + 2.0f * ImGui::GetStyle().FramePadding.x);
}

// Both the height query and the drawing go through this, so the space that is reserved matches
// what is drawn.
CommandGrid grid_for(const ClientApp& app, const GuiFonts& fonts, float width) {
    return command_grid(button_row_layout(width).block_width, widest_label(app, fonts));
}

}  // namespace

float mobile_buttons_height(const ClientApp& app, const GuiFonts& fonts, float width) {
    return kButtonSpacing + grid_for(app, fonts, width).height + kButtonSpacing;
}

std::optional<ButtonAction> draw_mobile_buttons(ClientApp& app, const FramePlan& plan, GuiFrame& gui) {
    const float s = kButtonSpacing;
    const ButtonRowLayout row = button_row_layout(ImGui::GetContentRegionAvail().x);
    // Reads the same available width as the row, so the row and the grid agree on the block's
    // width.
    const CommandGrid grid = grid_for(app, gui.fonts, ImGui::GetContentRegionAvail().x);
    const Color accent = accent_color(app.background_color);
    const float top = ImGui::GetCursorPosY() + s;
    const float left = ImGui::GetCursorPosX();

    const std::uint64_t group = a11y_id("commandes");
    A11yNode node = a11y_node(group, a11y_id("window"), A11yRole::Group, "Commandes");
    node.bounds = {ImGui::GetCursorScreenPos().x, ImGui::GetCursorScreenPos().y + s,
                   row.block_width + row.gap + kPadWidth, grid.height};
    gui.tree.add(std::move(node));

    ButtonsPass pass{plan, gui, group, false, false, std::nullopt, 0};
    // Escape from the input line brings the keyboard to the first button;
    // Escape on a button takes it back (see the alarm banner for the same).
    const bool leaving = plan.buttons_escape && gui.state.buttons_focused;
    // Escape while a button holds the keyboard hands it back to the input line.
    if (leaving) gui.state.focus_input = true;
    // Otherwise Escape brings the keyboard to the first button in this frame.
    pass.focus_first = plan.buttons_escape && !leaving;

    // Must match the font that widest_label measured with, monospace at 0.9 of the font size, or
    // labels could overflow their buttons.
    ScopedFont font(gui.fonts, FontFamily::Monospace, 0.9f * app.font_size);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 5.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(s, s));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const Color fill{16, 20, 19, 255};
    const ThemePalette& palette = theme_palette_for(app.background_color, app.foreground_color);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(palette.command_button_text));
    ImGui::PushStyleColor(ImGuiCol_Button, to_imvec4(fill));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, to_imvec4(Color{30, 44, 40, 255}));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, to_imvec4(Color{40, 62, 55, 255}));
    ImGui::PushStyleColor(ImGuiCol_Border, to_imvec4(darken(accent, 0.45f)));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));

    // The left block: the ten commands, wrapping, every line in sight.
    ImGui::SetCursorPos(ImVec2(left, top));
    // A zero-width block is skipped and only the pad is drawn.
    if (row.block_width > 0.0f) {
        ImGui::BeginChild("##commandes", ImVec2(row.block_width, grid.height), false,
                          ImGuiWindowFlags_NavFlattened | ImGuiWindowFlags_NoScrollbar);
        for (std::size_t i = 0; i < kCommandButtons.size(); ++i) {
            // A new line starts at each multiple of per_line: with four to a line, buttons 0, 4
            // and 8 begin lines.
            if (i % static_cast<std::size_t>(grid.per_line) != 0) ImGui::SameLine();
            one_button(pass, kCommandButtons[i], ImVec2(grid.button_width, kButtonHeight));
        }
        ImGui::EndChild();
    } else {
        // The skipped commands still use up their indices, so the pad's buttons keep the same ids
        // either way.
        pass.index = static_cast<int>(kCommandButtons.size());
    }

    // The direction pad, its empty slots keeping their places.
    const float pad_left = left + row.block_width + row.gap;
    for (std::size_t r = 0; r < kDirectionPad.size(); ++r) {
        for (std::size_t c = 0; c < 3; ++c) {
            // Slots are placed absolutely, a minimum width plus spacing apart across and a button
            // height plus spacing apart down.
            ImGui::SetCursorPos(ImVec2(pad_left + static_cast<float>(c) * (kButtonMinWidth + s),
                                       top + static_cast<float>(r) * (kButtonHeight + s)));
            if (const auto& slot = kDirectionPad[r][c]) {
                one_button(pass, *slot, ImVec2(kButtonMinWidth, kButtonHeight));
            } else {
                ImGui::Dummy(ImVec2(kButtonMinWidth, kButtonHeight));
            }
        }
    }
    // The counts must match the six colours and four style variables pushed above.
    ImGui::PopStyleColor(6);
    ImGui::PopStyleVar(4);
    // Puts the cursor below the block with one spacing under it, as mobile_buttons_height counts.
    // The pad's rows take 3 × 40 + 2 × 4 = 128, the grid's least height.
    ImGui::SetCursorPos(ImVec2(left, top + grid.height + s));

    // Only the keyboard's own visit counts: a click leaves the field its keys.
    gui.state.buttons_focused = (gui.state.buttons_focused || pass.focus_first) && pass.any_focused && !leaving &&
                                !(pass.action && pass.action->kind == ButtonKind::Fill);
    // When more than one button fires in a frame, the last one drawn wins.
    return pass.action;
}

}  // namespace orlune
