// The bottom panel: prompt, input field and hint.
#include <algorithm>
#include <cmath>
#include <limits>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "app/a11y/a11y_caret.h"
#include "app/client_app.h"
#include "app/gui/client_markup_style.h"
#include "app/gui/gui_frame.h"
#include "app/gui/layout_job_gui.h"
#include "app/input/input_line_gui.h"
#include "app/markup/layout_from_markup.h"
#include "app/markup/strip_formatting.h"
#include "app/model/frame_plan.h"
#include "app/model/theme_palette.h"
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

// The field holds the keyboard focus whenever nothing else wants it: once
// it has it, it keeps it through every key, and it takes it back as soon as
// a click elsewhere is over. Taken within the frame, so no frame goes by
// without it (a screen reader would announce the field again) and no key
// typed meanwhile is lost; the toolkit's own hand-over waits a frame.
void take_input_focus(const ClientApp& app, GuiState& state, ImGuiID field_id, bool release_focus) {
    if (release_focus || app.journal_window_text || state.alarm_stop_focused || state.buttons_focused) return;
    // The book reader keeps the keyboard it holds or is about to take.
    if (!state.focus_input && (state.book_focused || state.book_ring.target || app.book_takes_keyboard())) return;
    if (!state.input_focused && !state.focus_input && app.compact) return;
    const ImGuiID active = ImGui::GetActiveID();
    if (active == field_id || active != 0 || ImGui::IsAnyMouseDown()) return;
    state.focus_input = false;
    // A button reached from the keyboard (the alarm's stop, the commands)
    // left the navigation highlight on; with it on, the toolkit's own
    // navigation drops the field's editing on some keys.
    GImGui->NavDisableHighlight = true;
    ImGuiInputTextState* edit = ImGui::GetInputTextState(field_id);
    if (!edit) {
        ImGui::SetKeyboardFocusHere();
        // Once only, so a field that cannot take it does not spin the loop.
        if (!state.focus_requested && app.platform.shell) app.platform.shell->request_repaint();
        state.focus_requested = true;
        return;
    }
    state.focus_requested = false;
    // The editor still holds this field's text and caret: resume it as the
    // field itself does when it is clicked.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGui::SetActiveID(field_id, window);
    ImGui::SetFocusID(field_id, window);
    ImGui::FocusWindow(window);
    ImGuiContext& g = *GImGui;
    g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right) | (1 << ImGuiDir_Up) | (1 << ImGuiDir_Down);
    g.ActiveIdUsingNavInputMask |= (1 << ImGuiNavInput_Cancel);
    g.ActiveIdUsingKeyInputMask |= (static_cast<ImU64>(1) << ImGuiKey_Home) | (static_cast<ImU64>(1) << ImGuiKey_End);
}

LayoutJob prompt_job(const ClientApp& app, float width) {
    LayoutJob job;
    fill_layout_job_from_texts(markup_style(app), app.prompt, job);
    job.wrap_width = std::max(width, 1.0f);
    return job;
}

std::size_t prompt_feeds(const LayoutJob& job) {
    std::size_t feeds = 0;
    for (const auto& run : job.runs) feeds += static_cast<std::size_t>(std::count(run.text.begin(), run.text.end(), '\n'));
    return feeds;
}

struct Hint {
    std::string text;
    Color color;
};

Hint hint_of(const ClientApp& app) {
    if (app.completion && app.completion->candidates.size() > 1 && app.completion->applied_line == app.input) {
        return {join(app.completion->candidates, ", ") + " — Tab : suivante, Échap : annuler",
                theme_palette_for(app.background_color, app.foreground_color).completion_text};
    }
    if (app.compact) return {};
    return {"Tapez /unlog n'importe quand pour revenir à l'écran d'accueil",
            theme_palette_for(app.background_color, app.foreground_color).hint_text};
}

LayoutJob hint_job(const ClientApp& app, const Hint& hint, float wrap) {
    LayoutJob job;
    job.runs.push_back(TextRun{hint.text, FontFamily::Proportional, app.font_size * 0.85f, hint.color, std::nullopt,
                               false, std::nullopt});
    job.wrap_width = wrap;
    return job;
}

LayoutJob label_job(const ClientApp& app) {
    LayoutJob job;
    job.runs.push_back(TextRun{kInputFieldLabel, FontFamily::Proportional, app.font_size, app.foreground_color,
                               std::nullopt, false, std::nullopt});
    return job;
}

constexpr float kHintGap = 12.0f;

void add_hint_node(GuiFrame& gui, const std::string& text, ImVec2 at, ImVec2 size) {
    A11yNode node = a11y_node(a11y_id("saisie_aide"), a11y_id("window"), A11yRole::Label, text);
    node.bounds = {at.x, at.y, size.x, size.y};
    gui.tree.add(std::move(node));
}

void draw_prompt(ClientApp& app, GuiFrame& gui, float height) {
    const float width = ImGui::GetContentRegionAvail().x;
    LayoutJob job = prompt_job(app, width);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 size = measure_layout_job(gui.fonts, job);
    // Laid out from the bottom up, right above the input row.
    paint_layout_job(ImGui::GetWindowDrawList(), gui.fonts, job, ImVec2(origin.x, origin.y + height - size.y));
    ImGui::Dummy(ImVec2(width, height));
    if (!trim(app.prompt).empty()) {
        A11yNode node = a11y_node(a11y_id("invite"), a11y_id("window"), A11yRole::Label,
                                  std::string(trim(strip_formatting(app.prompt))));
        node.bounds = {origin.x, origin.y + height - size.y, size.x, size.y};
        gui.tree.add(std::move(node));
    }
}

}  // namespace

InputLineLayout input_line_layout(const ClientApp& app, const GuiFonts& fonts, float width) {
    const auto& style = ImGui::GetStyle();
    InputLineLayout layout;
    if (!app.screen_reader) {
        const LayoutJob job = prompt_job(app, width);
        // Two rows at least, and all the prompt's rows as wrapped.
        const float reserved = 25.0f * std::max(2.0f, static_cast<float>(prompt_feeds(job)));
        layout.prompt_height = std::max(reserved, std::ceil(measure_layout_job(fonts, job).y));
    }
    layout.row_height = std::max(25.0f, app.font_size + style.FramePadding.y * 2);
    float used = 0.0f;
    if (!app.compact) used = measure_layout_job(fonts, label_job(app)).x + style.ItemSpacing.x;
    layout.field_width = std::max(1.0f, app.compact ? width - used : std::min(800.0f, width - used));
    used += layout.field_width;
    const Hint hint = hint_of(app);
    if (!hint.text.empty()) {
        const float one_line = measure_layout_job(fonts, hint_job(app, hint, std::numeric_limits<float>::infinity())).x;
        // Beside the field when it fits there, else wrapped on rows of its own.
        if (used + kHintGap + one_line > width) {
            layout.hint_below = true;
            layout.hint_height = std::ceil(measure_layout_job(fonts, hint_job(app, hint, std::max(width, 1.0f))).y);
        }
    }
    return layout;
}

float input_line_height(const ClientApp& app, const InputLineLayout& layout, float buttons_height) {
    const auto& style = ImGui::GetStyle();
    float h = 0.0f;
    if (!app.screen_reader) h += layout.prompt_height + style.ItemSpacing.y;
    h += buttons_height;
    h += layout.row_height;
    if (layout.hint_below) h += style.ItemSpacing.y + layout.hint_height;
    return h;
}

InputLineLayout draw_input_prompt(ClientApp& app, GuiFrame& gui) {
    const InputLineLayout layout = input_line_layout(app, gui.fonts, ImGui::GetContentRegionAvail().x);
    if (!app.screen_reader) draw_prompt(app, gui, layout.prompt_height);
    return layout;
}

void draw_input_field(ClientApp& app, FramePlan& plan, GuiFrame& gui, const InputLineLayout& layout) {
    const ScreenMode mode = plan.panels.mode;
    const float row_height = layout.row_height;
    const float row_top = ImGui::GetCursorPosY();
    std::optional<std::uint64_t> label_id;
    if (!app.compact) {
        ImGui::SetCursorPosY(row_top + (row_height - app.font_size) / 2);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImVec2 size = draw_layout_job(gui.fonts, label_job(app));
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
    // A mask that came with this frame's messages: the hand-off starts next
    // frame; the field in its new form must not take the focus before it.
    bool release_focus = app.seen_mask && *app.seen_mask != app.mask;
    if (release_focus && app.platform.shell) app.platform.shell->request_repaint();
    if (app.focus_input_at) {
        if (*app.focus_input_at > now) {
            release_focus = true;
            if (app.platform.shell) app.platform.shell->request_repaint_after(*app.focus_input_at - now);
        } else {
            gui.state.focus_input = true;
            app.focus_input_at.reset();
        }
    }
    const ImGuiID field_id = ImGui::GetID("##saisie");
    take_input_focus(app, gui.state, field_id, release_focus);

    // History callbacks keep keyboard navigation from taking Up and Down.
    // Enter never reaches the field (see read_input_line_keys): left to the
    // toolkit, it would end the editing and drop the keyboard focus.
    ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackAlways | ImGuiInputTextFlags_CallbackHistory;
    if (app.mask) flags |= ImGuiInputTextFlags_Password;
    FieldEdit edit{&app.input, &gui.state.caret_to_end};
    const ImVec2 field_at = ImGui::GetCursorScreenPos();
    {
        ScopedFont font(gui.fonts, FontFamily::Monospace, app.font_size);
        ImGui::SetNextItemWidth(layout.field_width);
        ImGui::InputText("##saisie", &app.input, flags, field_callback, &edit);
    }
    if (release_focus && ImGui::GetActiveID() == field_id) ImGui::ClearActiveID();
    gui.state.input_focused = ImGui::IsItemActive();
    // The field keeps the keyboard while the mouse hovers and clicks the
    // other widgets: they stay live instead of waiting for it to let go.
    if (gui.state.input_focused) ImGui::SetItemAllowOverlap();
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

    if (plan.enter && gui.state.input_focused) {
        std::string text = std::move(app.input);
        app.input.clear();
        // The field stays in editing: empty its editor now, so a key typed
        // in the next frame starts the new line instead of being dropped.
        if (ImGuiInputTextState* state = ImGui::GetInputTextState(field_id)) {
            state->ClearText();
            state->ClearSelection();
        }
        if (app.send_command(text, mode)) plan.logout_requested = true;
        if (app.platform.shell) app.platform.shell->request_repaint();
    }
    gui.state.field_text = app.input;

    const Hint hint = hint_of(app);
    if (!hint.text.empty() && !layout.hint_below) {
        ImGui::SameLine(0.0f, kHintGap);
        ImGui::SetCursorPosY(row_top + (row_height - app.font_size * 0.85f) / 2);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImVec2 size = draw_layout_job(gui.fonts, hint_job(app, hint, ImGui::GetContentRegionAvail().x));
        add_hint_node(gui, hint.text, at, size);
    }
    ImGui::SetCursorPosY(row_top + row_height);
    if (!hint.text.empty() && layout.hint_below) {
        ImGui::Dummy(ImVec2(0, 0));
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImVec2 size = draw_layout_job(gui.fonts, hint_job(app, hint, ImGui::GetContentRegionAvail().x));
        add_hint_node(gui, hint.text, at, size);
    }
}

}  // namespace orlune
