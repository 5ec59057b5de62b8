// The bottom panel: prompt, input field and hint.
#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "app/a11y/a11y_caret.h"
#include "app/client_app.h"
#include "app/frame/frame_plan.h"
#include "app/frame/gui_frame.h"
#include "app/frame/layout_job_gui.h"
#include "app/markup/client_markup_style.h"
#include "app/markup/layout_from_markup.h"
#include "app/shell/window_shell.h"
#include "common/text.h"

namespace orlune {
namespace {

struct FieldEdit {
    const std::string* wanted = nullptr;
    bool* caret_to_end = nullptr;
};

// Puts text the client chose into the live field, caret at the end.
int field_callback(ImGuiInputTextCallbackData* data) {
    auto* edit = static_cast<FieldEdit*>(data->UserData);
    if (!*edit->caret_to_end) return 0;
    if (std::string_view(data->Buf, static_cast<std::size_t>(data->BufTextLen)) != *edit->wanted) {
        data->DeleteChars(0, data->BufTextLen);
        data->InsertChars(0, edit->wanted->data(), edit->wanted->data() + edit->wanted->size());
    }
    data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
    *edit->caret_to_end = false;
    return 0;
}

void draw_prompt(ClientApp& app, GuiFrame& gui) {
    LayoutJob job;
    fill_layout_job_from_texts(markup_style(app), app.prompt, job);
    std::size_t feeds = 0;
    for (const auto& run : job.runs) feeds += static_cast<std::size_t>(std::count(run.text.begin(), run.text.end(), '\n'));
    const float width = ImGui::GetContentRegionAvail().x;
    const float height = 25.0f * std::max(2.0f, static_cast<float>(feeds));
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    job.wrap_width = width;
    const ImVec2 size = measure_layout_job(gui.fonts, job);
    // Laid out from the bottom up, right above the input row.
    ImGui::PushClipRect(origin, ImVec2(origin.x + width, origin.y + height), true);
    paint_layout_job(ImGui::GetWindowDrawList(), gui.fonts, job, ImVec2(origin.x, origin.y + height - size.y));
    ImGui::PopClipRect();
    ImGui::Dummy(ImVec2(width, height));
}

}  // namespace

void draw_input_line(ClientApp& app, FramePlan& plan, GuiFrame& gui) {
    const ScreenMode mode = plan.panels.mode;
    if (!app.screen_reader) draw_prompt(app, gui);
    if (app.compact && mode == ScreenMode::Full) {
        // The large command buttons go here.
        ImGui::Dummy(ImVec2(0, 8.0f + app.font_size * 2.2f));
    }

    const float row_height = std::max(25.0f, app.font_size + ImGui::GetStyle().FramePadding.y * 2);
    const float row_top = ImGui::GetCursorPosY();
    std::optional<std::uint64_t> label_id;
    if (!app.compact) {
        ImGui::SetCursorPosY(row_top + (row_height - app.font_size) / 2);
        LayoutJob job;
        job.runs.push_back(TextRun{kInputFieldLabel, FontFamily::Proportional, app.font_size, app.foreground_color,
                                   std::nullopt, false, std::nullopt});
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImVec2 size = draw_layout_job(gui.fonts, job);
        label_id = a11y_id("saisie_etiquette");
        A11yNode node = a11y_node(*label_id, a11y_id("window"), A11yRole::Label, kInputFieldLabel);
        node.bounds = {at.x, at.y, size.x, size.y};
        gui.tree.add(std::move(node));
        ImGui::SameLine();
    }
    ImGui::SetCursorPosY(row_top + (row_height - (app.font_size + ImGui::GetStyle().FramePadding.y * 2)) / 2);

    if (plan.input_replaced || app.input_caret_to_end || app.input != gui.state.field_text) {
        app.input_caret_to_end = false;
        gui.state.caret_to_end = true;
    }

    const double now = plan.now;
    bool release_focus = false;
    if (app.focus_input_at) {
        if (*app.focus_input_at > now) {
            release_focus = true;
            if (app.platform.shell) app.platform.shell->request_repaint_after(*app.focus_input_at - now);
        } else {
            gui.state.focus_input = true;
            app.focus_input_at.reset();
        }
    }
    const bool wants_focus = !release_focus && !gui.state.input_focused &&
                             (gui.state.focus_input || (!app.compact && !app.journal_window_text));
    if (wants_focus) {
        ImGui::SetKeyboardFocusHere();
        gui.state.focus_input = false;
        // The toolkit hands the focus over in the next frame: run it now,
        // or the first key typed would reach a field without the focus.
        // Once only, so a field that cannot take it does not spin the loop.
        if (!gui.state.focus_requested && app.platform.shell) app.platform.shell->request_repaint();
    }
    gui.state.focus_requested = wants_focus;

    // History callbacks keep keyboard navigation from taking Up and Down.
    ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackAlways |
                                ImGuiInputTextFlags_CallbackHistory;
    if (app.mask) flags |= ImGuiInputTextFlags_Password;
    FieldEdit edit{&app.input, &gui.state.caret_to_end};
    const float width = app.compact ? ImGui::GetContentRegionAvail().x : 800.0f;
    const ImVec2 field_at = ImGui::GetCursorScreenPos();
    bool entered = false;
    {
        ScopedFont font(gui.fonts, FontFamily::Monospace, app.font_size);
        ImGui::SetNextItemWidth(std::min(width, ImGui::GetContentRegionAvail().x));
        entered = ImGui::InputText("##saisie", &app.input, flags, field_callback, &edit);
    }
    const ImGuiID field_id = ImGui::GetItemID();
    if (release_focus && ImGui::GetActiveID() == field_id) ImGui::ClearActiveID();
    gui.state.input_focused = ImGui::IsItemActive();
    // Masking swaps the field for another node, so platforms that fix a
    // role when the object is made announce a password field afresh.
    A11yNode field = a11y_node(a11y_id(app.mask ? "saisie_masquee" : "saisie"), a11y_id("window"),
                               A11yRole::TextInput, kInputFieldLabel);
    field.masked = app.mask;
    // A masked field never shows its text to the accessibility tree either.
    field.value = app.mask ? std::string() : app.input;
    field.labelled_by = label_id;
    field.focused = gui.state.input_focused;
    // The toolkit's indices are the text's characters (one 16-bit unit per
    // character). Away from the field the caret stays where it was, or at the
    // end of a text the client put there, as the field will show it. A
    // masked field tells nothing, not even where its caret is.
    if (!app.mask) {
        std::optional<A11yCaret> live;
        if (ImGuiInputTextState* state = ImGui::GetInputTextState(field_id);
            state && ImGui::GetActiveID() == field_id) {
            live = a11y_caret_from_edit(state->Stb.cursor, state->Stb.select_start, state->Stb.select_end);
        }
        gui.state.input_caret =
            a11y_field_caret(live, gui.state.input_caret, gui.state.caret_to_end, char_count(app.input));
        field.caret = gui.state.input_caret;
    }
    field.bounds = {field_at.x, field_at.y, ImGui::GetItemRectSize().x, ImGui::GetItemRectSize().y};
    gui.tree.add(std::move(field));

    if (entered) {
        std::string text = std::move(app.input);
        app.input.clear();
        if (app.send_command(text, mode)) plan.logout_requested = true;
        // Enter must not take the focus away from the field.
        gui.state.focus_input = true;
        if (app.platform.shell) app.platform.shell->request_repaint();
    }
    gui.state.field_text = app.input;

    // The hint, on one line, cut at the panel's edge.
    std::string hint;
    Color color = app.foreground_color;
    if (app.completion && app.completion->candidates.size() > 1 && app.completion->applied_line == app.input) {
        for (std::size_t i = 0; i < app.completion->candidates.size(); ++i) {
            if (i) hint += ", ";
            hint += app.completion->candidates[i];
        }
        hint += " — Tab : suivante, Échap : annuler";
        color = with_alpha(color, 191.0f / 255.0f);
    } else if (!app.compact) {
        hint = "Tapez /unlog n'importe quand pour revenir à l'écran d'accueil";
        color = with_alpha(color, 140.0f / 255.0f);
    }
    if (!hint.empty()) {
        ImGui::SameLine(0.0f, 12.0f);
        ImGui::SetCursorPosY(row_top + (row_height - app.font_size * 0.85f) / 2);
        LayoutJob job;
        job.runs.push_back(TextRun{hint, FontFamily::Proportional, app.font_size * 0.85f, color, std::nullopt, false,
                                   std::nullopt});
        draw_layout_job(gui.fonts, job);
    }
    ImGui::SetCursorPosY(row_top + row_height);
}

}  // namespace orlune
