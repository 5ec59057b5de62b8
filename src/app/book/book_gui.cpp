// The book reader window: the chapter list beside the chosen chapter's
// text. The mouse picks a chapter; from the keyboard the list moves with
// the arrows, Tab goes to the text, read as a field line by line.
#include <algorithm>
#include <cfloat>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/a11y/a11y_caret.h"
#include "app/book/book_gui.h"
#include "app/book/book_layout.h"
#include "app/client_app.h"
#include "app/gui/client_markup_style.h"
#include "app/gui/floating_window_gui.h"
#include "app/gui/gui_frame.h"
#include "app/gui/kept_form.h"
#include "app/gui/layout_job_gui.h"
#include "app/markup/layout_from_markup.h"
#include "app/markup/strip_formatting.h"
#include "app/model/frame_plan.h"
#include "app/shell/window_shell.h"
#include "common/text.h"

namespace orlune {
namespace {

// The chapter list's rows, then the version label below them.
constexpr float kVersionRoom = 20.0f;

const std::uint64_t kGroupNode = a11y_id("livre_fenetre");
const std::uint64_t kListStop = a11y_id("livre_chapitres");
const std::uint64_t kTextStop = a11y_id("livre_texte");

void focus_item_here() {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (ImGui::GetActiveID() != 0) ImGui::ClearActiveID();
    ImGui::SetFocusID(ImGui::GetItemID(), window);
    ImGui::FocusWindow(window);
    ImGui::SetScrollHereY(0.5f);
    GImGui->NavDisableHighlight = false;
}

A11yRect item_rect() {
    const ImVec2 a = ImGui::GetItemRectMin();
    const ImVec2 s = ImGui::GetItemRectSize();
    return {a.x, a.y, s.x, s.y};
}

// Returns whether a chapter holds the keyboard focus.
bool draw_chapter_list(ClientApp& app, GuiFrame& gui, float width, float height) {
    BookData& book = app.book;
    FocusRing& ring = gui.state.book_ring;
    ring.stops.push_back(kListStop);
    const bool focus_here = ring.target == kListStop;
    if (focus_here) ring.target.reset();
    const auto version = book_version_label(book);
    const float rows = static_cast<float>(book.chapters.size()) * ImGui::GetTextLineHeightWithSpacing() +
                       ImGui::GetStyle().WindowPadding.y;
    const float list_height = std::max(std::min(rows, book_list_height(height, version.has_value())), 1.0f);

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    A11yNode list = a11y_node(kListStop, kGroupNode, A11yRole::List, "Chapitres");
    list.bounds = {origin.x, origin.y, width, list_height};
    gui.tree.add(std::move(list));

    bool focused = false;
    ImGui::BeginChild("##chapitres", ImVec2(width, list_height), false);
    for (std::size_t i = 0; i < book.chapters.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        const bool selected = i == book.current;
        if (ImGui::Selectable(book.chapters[i].title.c_str(), selected)) book.current = i;
        if (focus_here && selected) focus_item_here();
        // The chosen chapter follows the keyboard, as in any list.
        // Only the keyboard's focus counts: a click leaves the keyboard to
        // the input line.
        const bool item_focused = ImGui::IsItemFocused() && !GImGui->NavDisableHighlight;
        if (item_focused) {
            focused = true;
            book.current = i;
        }
        A11yNode item = a11y_node(a11y_id("livre_chapitre", i), kListStop, A11yRole::ListItem, book.chapters[i].title);
        item.selected = i == book.current;
        item.focused = item_focused;
        item.bounds = item_rect();
        gui.tree.add(std::move(item));
        ImGui::PopID();
    }
    ImGui::EndChild();
    if (version) {
        ScopedFont font(gui.fonts, FontFamily::Proportional, app.font_size * 0.8f);
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::TextUnformatted(version->c_str());
        ImGui::PopStyleColor();
        A11yNode label = a11y_node(a11y_id("livre_version"), kGroupNode, A11yRole::Label, *version);
        label.bounds = item_rect();
        gui.tree.add(std::move(label));
    }
    return focused;
}

// The chapter's text: its colours for the eye, and while the keyboard is
// in it a read-only field of the same rows with a caret. Returns whether it
// holds the keyboard, or is about to.
bool draw_chapter_text(ClientApp& app, FramePlan& plan, GuiFrame& gui, float width, float height) {
    GuiState& state = gui.state;
    FocusRing& ring = state.book_ring;
    const BookData& book = app.book;
    ImGui::BeginChild("##livre_texte", ImVec2(width, height), false);
    const auto content = book_current_content(book);
    if (!content) {
        state.book_caret.reset();
        state.book_text_pending = 0;
        ImGui::EndChild();
        return false;
    }
    ring.stops.push_back(kTextStop);
    const float wrap = book_wrap_width(book.reader_width);
    // The reader has one chapter on screen: its rows and layout stay until
    // the book, the chapter, the width or the style change.
    struct Shown {
        std::string rows_text;
        LayoutJob job;
        TextLayout layout;
    };
    static KeptForm<ChapterTextKey, Shown> kept;
    const auto& shown = kept.get(chapter_text_key(book, wrap, markup_style(app), gui.fonts.base_size), [&] {
        Shown s;
        s.rows_text = wrap_rows(gui.fonts, FontFamily::Monospace, app.font_size, strip_formatting(*content), wrap);
        s.job.wrap_width = wrap;
        fill_layout_job_from_texts(markup_style(app), *content, s.job);
        s.layout = lay_out_text(s.job, FontAdvances(gui.fonts));
        return s;
    });
    const std::string& rows_text = shown.rows_text;
    const bool replaced = kept.made_now() && rows_text != state.book_shown_text;
    if (replaced) state.book_shown_text = rows_text;
    const ImGuiID field_id = ImGui::GetID("##livre_champ");
    // F7 from the text: the field lets the keyboard go, or the input line
    // could never take it.
    if (state.focus_input && ImGui::GetActiveID() == field_id) {
        ImGui::ClearActiveID();
        state.book_text_pending = 0;
        if (app.platform.shell) app.platform.shell->request_repaint();
    }
    const bool focus_here = ring.target == kTextStop;
    // The toolkit hands the focus over in the next frame: the field stays
    // until then.
    if (focus_here) state.book_text_pending = 2;
    const bool as_field = state.book_text_pending > 0 || ImGui::GetActiveID() == field_id;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const auto& rows = state.book_rows.rows(kTextStop, "livre_rangee", rows_text);
    float line_h = app.font_size;
    float pad_y = 0.0f;
    bool active = false;
    std::optional<A11yCaret> live;
    if (as_field) {
        if (focus_here) {
            ring.target.reset();
            ImGui::SetKeyboardFocusHere();
        }
        ScopedFont font(gui.fonts, FontFamily::Monospace, app.font_size);
        line_h = ImGui::GetTextLineHeight();
        pad_y = ImGui::GetStyle().FramePadding.y;
        if (ImGuiInputTextState* edit = ImGui::GetInputTextState(field_id); edit && ImGui::GetActiveID() == field_id) {
            if (replaced) edit->Stb.cursor = edit->Stb.select_start = edit->Stb.select_end = 0;
            if (!plan.word_moves.empty()) apply_word_moves(*edit, rows_text, plan.word_moves);
            keep_arrow_up_from_text_end(*edit);
        }
        const float field_h = static_cast<float>(std::max<std::size_t>(rows.size(), 1)) * line_h + 2 * pad_y + line_h;
        std::string buffer = rows_text;
        ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
        ImGui::InputTextMultiline("##livre_champ", buffer.data(), buffer.size() + 1, ImVec2(wrap + 8, field_h),
                                  ImGuiInputTextFlags_ReadOnly | ImGuiInputTextFlags_NoHorizontalScroll);
        ImGui::PopStyleColor();
        active = ImGui::IsItemActive();
        if (active || !focus_here) state.book_text_pending = active ? 0 : std::max(state.book_text_pending - 1, 0);
        if (ImGuiInputTextState* edit = ImGui::GetInputTextState(field_id); edit && active) {
            live = a11y_caret_from_edit(edit->Stb.cursor, edit->Stb.select_start, edit->Stb.select_end);
        }
    } else {
        draw_text_layout(gui.fonts, shown.job, shown.layout);
    }
    // A new chapter starts its caret at the top.
    state.book_caret = replaced && !live ? std::optional<A11yCaret>(A11yCaret{}) : state.book_caret;
    state.book_caret = a11y_field_caret(live, state.book_caret, false, state.book_rows.characters());
    A11yNode field = a11y_node(kTextStop, kGroupNode, A11yRole::MultilineText, book.chapters[book.current].title);
    field.value = rows_text;
    field.read_only = true;
    field.focused = active;
    field.caret = state.book_caret;
    field.bounds = {origin.x, origin.y, wrap, static_cast<float>(rows.size()) * line_h};
    gui.tree.add(std::move(field));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        A11yNode row = rows[i];
        row.bounds = {origin.x, origin.y + pad_y + line_h * static_cast<float>(i), wrap, line_h};
        gui.tree.add(std::move(row));
    }
    ImGui::EndChild();
    state.book_text_focused = active;
    return active || state.book_text_pending > 0;
}

}  // namespace

void draw_book_window(ClientApp& app, FramePlan& plan, GuiFrame& gui) {
    GuiState& state = gui.state;
    FocusRing& ring = state.book_ring;
    const bool had_keyboard = state.book_focused;
    state.book_focused = false;
    state.book_text_focused = false;
    if (!book_window_shown(app.book)) {
        ring.target.reset();
        app.book_focus_requested = false;
        // Closed from its text: the field lets the keyboard go at once.
        if (had_keyboard && state.focus_input) ImGui::ClearActiveID();
        return;
    }
    // Tab walks the stops the reader showed in the previous frame.
    if (plan.book_tab_forward || plan.book_tab_backward) {
        ring.target = ring.next(plan.book_tab_backward);
    }
    if (app.book_takes_keyboard()) {
        app.book_focus_requested = false;
        ring.target = app.book_focus_text ? kTextStop : kListStop;
        // One more frame, so the next key finds the input line let go.
        if (app.platform.shell) app.platform.shell->request_repaint();
    }
    ring.begin_frame();

    BookData& book = app.book;
    const BookPlacement place = book_window_placement(app.compact, plan.width, plan.height);
    keep_next_window_inside("###livre", {place.x, place.y, place.width, place.height}, plan.width, plan.height,
                            place.min_width, place.min_height);
    ImGui::SetNextWindowSizeConstraints(ImVec2(place.min_width, place.min_height), ImVec2(FLT_MAX, FLT_MAX));
    if (ring.target) ImGui::SetNextWindowFocus();
    bool keep_open = true;
    // One window whatever the book, so a new book opens where the last one was left.
    const std::string title = book.title + "###livre";
    // It takes the keyboard when asked (ring.target), never by appearing:
    // a book arriving while the player types waits for a pause.
    if (ImGui::Begin(title.c_str(), &keep_open,
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                         ImGuiWindowFlags_NoFocusOnAppearing)) {
        A11yNode group = a11y_node(kGroupNode, a11y_id("window"), A11yRole::Group, book.title);
        const ImVec2 wpos = ImGui::GetWindowPos();
        const ImVec2 wsize = ImGui::GetWindowSize();
        group.bounds = {wpos.x, wpos.y, wsize.x, wsize.y};
        gui.tree.add(std::move(group));

        const ImVec2 avail = ImGui::GetContentRegionAvail();
        const float spacing = ImGui::GetStyle().ItemSpacing.x;
        const BookColumns columns = book_columns(avail.x, spacing);
        const float height = std::max(avail.y, 1.0f);

        ImGui::BeginGroup();
        const bool list_focused = draw_chapter_list(app, gui, columns.list, height);
        ImGui::EndGroup();
        // The separator between the columns, with its spacing.
        ImGui::SameLine(0.0f, spacing / 2);
        const ImVec2 line_at = ImGui::GetCursorScreenPos();
        ImGui::GetWindowDrawList()->AddLine(line_at, ImVec2(line_at.x, line_at.y + height),
                                            ImGui::GetColorU32(ImGuiCol_Separator));
        ImGui::Dummy(ImVec2(1.0f, height));
        ImGui::SameLine(0.0f, spacing / 2);
        const bool text_focused = draw_chapter_text(app, plan, gui, columns.text, height);
        const bool text_active = state.book_text_focused;

        book.reader_width = columns.text;
        if (list_focused) ring.current = kListStop;
        if (text_focused) ring.current = kTextStop;
        state.book_focused = list_focused || text_focused;
        state.book_text_focused = text_active;
    }
    ImGui::End();
    if (!keep_open) {
        close_book(book);
        ring.target.reset();
        state.book_focused = state.book_text_focused = false;
        // Closed from the keyboard's place: the input line takes it back.
        if (had_keyboard) state.focus_input = true;
    }
    if (ring.target && app.platform.shell) app.platform.shell->request_repaint();
}

}  // namespace orlune
