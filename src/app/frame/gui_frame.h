#pragma once
// What the drawing half of a frame works with. Drawing code only.
#include <optional>
#include <string>

#include "app/a11y/a11y_text_rows.h"
#include "app/a11y/a11y_tree.h"
#include "app/frame/gui_fonts.h"

namespace orlune {

class ClientApp;
struct FramePlan;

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
    // What the two text fields' accessibility nodes keep between frames:
    // the journal window's rows, and each field's caret while another
    // widget has the focus.
    A11yTextRows journal_rows;
    std::optional<A11yCaret> journal_caret;
    std::optional<A11yCaret> input_caret;
};

struct GuiFrame {
    const GuiFonts& fonts;
    GuiState& state;
    A11yTree& tree;
};

// The journal window (when open) and the panels, in their fixed order.
void draw_panels(ClientApp& app, FramePlan& plan, GuiFrame& gui);
// The floating windows and the alarm overlay, after speech.
void draw_overlays(ClientApp& app, FramePlan& plan, GuiFrame& gui);
// The live-region nodes, once speech has filled them.
void add_live_region_nodes(const ClientApp& app, A11yTree& tree);

// Each panel's content.
void draw_journal_window(ClientApp& app, FramePlan& plan, GuiFrame& gui);
void draw_journal_view(ClientApp& app, FramePlan& plan, GuiFrame& gui);
void draw_input_line(ClientApp& app, FramePlan& plan, GuiFrame& gui);
void draw_welcome(ClientApp& app, FramePlan& plan, GuiFrame& gui);
void draw_news(ClientApp& app, GuiFrame& gui);

inline constexpr const char* kInputFieldLabel = "Saisie : ";

}  // namespace orlune
