#pragma once
// The journal window's text field as drawn: the toolkit's read-only field
// keeps the text, one line per entry, its caret, selection and keys; the
// client paints that text wrapped at the field's width and puts the mouse's
// clicks on the wrapped rows. Drawing code only.
#include <cstddef>
#include <optional>
#include <string_view>

#include <imgui.h>

#include "app/gui/gui_fonts.h"
#include "app/journal/wrapped_field.h"

struct ImGuiInputTextState;

namespace orlune {

class JournalField {
public:
    // The rows for `text` at the field's text width, in the current font
    // (monospace at `size`); made again only when one of them changes, or
    // when `fresh` says a new text was just taken.
    const WrappedField& rows(const GuiFonts& fonts, std::string_view text, float size, float width, bool fresh);

    // Wraps the toolkit's field: while it lives the field draws none of its
    // text, caret, selection or fill, which paint() draws instead.
    class Ink {
    public:
        explicit Ink(JournalField& field);
        ~Ink();
        Ink(const Ink&) = delete;
        Ink& operator=(const Ink&) = delete;
    };

    // Call right after the field, with its state when it is active: a click,
    // a double or triple click and a drag land where the wrapped rows show.
    void place_mouse(ImGuiInputTextState* state, const GuiFonts& fonts, ImVec2 text_origin);
    // Paints the fill, the selection, the rows in sight and the caret into
    // the current window, the frame being [frame_min, frame_max).
    void paint(const GuiFonts& fonts, const ImGuiInputTextState* state, ImVec2 frame_min, ImVec2 frame_max,
               ImVec2 text_origin) const;
    // Whether the caret moved since the last call, so its row must come into sight.
    bool caret_moved(std::optional<std::size_t> offset);
    // The window closed: its copy of the text goes.
    void release();

private:
    WrappedField wrapped_;
    bool built_ = false;
    const char* text_data_ = nullptr;
    std::size_t text_size_ = 0;
    float size_ = 0.0f;
    float width_ = 0.0f;
    float fonts_size_ = 0.0f;
    ImU32 colour_ = 0;
    ImU32 text_ink_ = 0;
    ImU32 selection_ink_ = 0;
    ImU32 fill_ink_ = 0;
    bool dragging_ = false;
    std::optional<std::size_t> last_caret_;
};

// Scrolls the current window by as little as brings the band [top, bottom)
// (screen points) into sight.
void scroll_band_into_view(float top, float bottom);

}  // namespace orlune
