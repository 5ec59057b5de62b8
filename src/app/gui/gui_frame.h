#pragma once
// What the drawing half of a frame works with. Drawing code only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/a11y/a11y_text_rows.h"
#include "app/a11y/a11y_tree.h"
#include "app/gui/focus_ring.h"
#include "app/gui/gui_fonts.h"

struct ImGuiInputTextState;

namespace orlune {

class ClientApp;
struct FramePlan;
struct WordMove;
class WholeRowsClip;

// Kept by the window between frames: what the toolkit's memory lacks.
struct GuiState {
    // The input text as the field last showed it; a difference means the
    // client set it and the field must show it with the caret at its end.
    std::string field_text;
    bool caret_to_end = false;
    bool focus_input = false;
    // The input field asked for the focus in the previous frame.
    bool focus_requested = false;
    bool journal_caret_to_end = false;
    // The fixed widgets holding the keyboard focus at the end of the frame.
    bool input_focused = false;
    bool journal_text_focused = false;
    // The journal window's find field: whether it holds the keyboard, the
    // line of the text's caret, and where the text's caret is to go once the
    // text has the keyboard again (characters).
    bool journal_find_focused = false;
    std::optional<std::size_t> journal_caret_line;
    std::optional<std::size_t> journal_caret_to;
    // What the two text fields' accessibility nodes keep between frames:
    // the journal window's rows, and each field's caret while another
    // widget has the focus.
    A11yTextRows journal_rows;
    std::optional<A11yCaret> journal_caret;
    std::optional<A11yCaret> input_caret;
    // Tab order of the welcome screen and the news panel.
    FocusRing ring;
    // The map strip of the left panel, as the player sized it; it starts
    // as tall as the panel is wide.
    float map_strip_height = 340.0f;
    // The book reader: its own Tab order (chapter list, text), whether it
    // held the keyboard at the end of the frame, and its text field's rows
    // and caret.
    FocusRing book_ring;
    bool book_focused = false;
    bool book_text_focused = false;
    int book_text_pending = 0;
    A11yTextRows book_rows;
    std::optional<A11yCaret> book_caret;
    std::string book_shown_text;
    // The alarm banner's stop button holds the keyboard: the input line
    // leaves it there.
    bool alarm_stop_focused = false;
    // One of the narrow window's command buttons holds the keyboard.
    bool buttons_focused = false;
};

struct GuiFrame {
    const GuiFonts& fonts;
    GuiState& state;
    A11yTree& tree;
};

// Call right after a button: makes it a stop of the focus ring, focuses it
// when Tab reached it, and returns whether it was pressed (click, Space, or
// Enter while it has the focus).
bool ring_button_stop(GuiFrame& gui, const FramePlan& plan, std::uint64_t node_id, bool pressed);
// The stop had the focus in this frame (after its ring_button_stop).
bool ring_has_focus(const GuiFrame& gui, std::uint64_t node_id);

// A long text shown as is, and walked from the keyboard as a read-only
// field: a Tab stop, wrapped into rows at `width`.
struct ReadOnlyText {
    std::uint64_t node_id = 0;
    std::string name;
    std::string_view text;
    float size = 0.0f;
    Color color;
    float width = 0.0f;
    // Where its rows go when a scroll area shows whole rows only.
    WholeRowsClip* rows = nullptr;
};
void draw_read_only_text(GuiFrame& gui, const ReadOnlyText& text);
// Ctrl+Left and Ctrl+Right in a read-only field showing `value`.
void apply_word_moves(ImGuiInputTextState& state, std::string_view value, const std::vector<WordMove>& moves);
// Call in the current font before a multi-line field reads this frame's
// keys. With the caret after the text's last character, the toolkit's
// ArrowUp takes the end for a row of its own and only reaches the start of
// the last line: the caret steps back onto the last row, remembering the
// end's column, so ArrowUp goes to the row above as it does elsewhere.
void keep_arrow_up_from_text_end(ImGuiInputTextState& state);
std::string wrap_rows(const GuiFonts& fonts, FontFamily family, float size, std::string_view text, float width);

}  // namespace orlune
