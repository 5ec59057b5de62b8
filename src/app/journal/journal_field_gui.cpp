/*
 * Draws the journal window's read-only field with the client's own wrapping. rows() builds and
 * caches the wrapped rows. While an Ink lives, the toolkit's field draws in transparent ink.
 * place_mouse() writes clicks and drags on those rows into the toolkit's cursor state, and paint()
 * draws fill, selection, text and caret from the same rows, so both work from whatever the last
 * rows() call built. caret_moved() and scroll_band_into_view() let the caller bring the caret's
 * row into sight, and release() drops the cached rows.
 */
#include "app/journal/journal_field_gui.h"

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "app/gui/layout_job_gui.h"

namespace orlune {
namespace {

// Unpacks a packed toolkit colour into four bytes through the toolkit's own channel shifts, so the
// result follows whichever byte order the toolkit is built with.
Color field_colour(ImU32 c) {
    return Color{static_cast<std::uint8_t>((c >> IM_COL32_R_SHIFT) & 0xFF),
                 static_cast<std::uint8_t>((c >> IM_COL32_G_SHIFT) & 0xFF),
                 static_cast<std::uint8_t>((c >> IM_COL32_B_SHIFT) & 0xFF),
                 static_cast<std::uint8_t>((c >> IM_COL32_A_SHIFT) & 0xFF)};
}

}  // namespace

const WrappedField& JournalField::rows(const GuiFonts& fonts, std::string_view text, float size, float width,
                                       bool fresh) {
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
    // A width below one is raised to one, so the wrapper never gets a zero or negative width.
    width = std::max(width, 1.0f);
    // The text is recognised by where its bytes lie and how many there are, not by their content,
    // so a new text at the same place and length is seen only through `fresh`. The text colour is
    // part of the key, so a style change rebuilds too.
    if (!built_ || fresh || text.data() != text_data_ || text.size() != text_size_ || size != size_ ||
        width != width_ || fonts.base_size != fonts_size_ || colour != colour_) {
        wrapped_ = WrappedField(
            text, TextRun{{}, FontFamily::Monospace, size, field_colour(colour), std::nullopt, false, std::nullopt}, width,
            FontAdvances(fonts));
        built_ = true;
        text_data_ = text.data();
        text_size_ = text.size();
        size_ = size;
        width_ = width;
        fonts_size_ = fonts.base_size;
        colour_ = colour;
    }
    return wrapped_;
}

JournalField::Ink::Ink(JournalField& field) {
    // The real colours are read before they are pushed away, so paint() can still draw with them
    // while the field itself draws in transparent ink.
    field.text_ink_ = ImGui::GetColorU32(ImGuiCol_Text);
    field.selection_ink_ = ImGui::GetColorU32(ImGuiCol_TextSelectedBg);
    field.fill_ink_ = ImGui::GetColorU32(ImGuiCol_FrameBg);
    const ImVec4 none(0, 0, 0, 0);
    ImGui::PushStyleColor(ImGuiCol_Text, none);
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, none);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, none);
}

// Pops exactly the three colours the constructor pushed.
JournalField::Ink::~Ink() { ImGui::PopStyleColor(3); }

void JournalField::place_mouse(ImGuiInputTextState* state, const GuiFonts& fonts, ImVec2 text_origin) {
    const ImGuiIO& io = ImGui::GetIO();
    // Letting go of the button ends a drag even in a frame where the field has no state.
    if (!io.MouseDown[0]) dragging_ = false;
    if (!state) return;
    const FontAdvances advances(fonts);
    const FieldPoint at{io.MousePos.x - text_origin.x, io.MousePos.y - text_origin.y};
    auto& stb = state->Stb;
    // Both ends are clamped to the field's length in characters. Clearing has_preferred_x makes a
    // later up or down move start from the new caret column.
    const auto set = [&](std::size_t anchor, std::size_t cursor) {
        stb.select_start = static_cast<int>(std::min<std::size_t>(anchor, static_cast<std::size_t>(state->CurLenW)));
        stb.cursor = stb.select_end = static_cast<int>(std::min<std::size_t>(cursor, static_cast<std::size_t>(state->CurLenW)));
        stb.has_preferred_x = 0;
        state->CursorAnimReset();
    };
    if (io.MouseClicked[0] && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
        const std::size_t c = wrapped_.hit(at, advances);
        dragging_ = true;
        // Even click counts pick the word under the mouse, and odd counts from three pick its
        // line: two clicks select a word, three a line, four a word again.
        if (io.MouseClickedCount[0] >= 2) {
            const CharRange r = io.MouseClickedCount[0] % 2 == 0 ? wrapped_.word_at(c) : wrapped_.line_at(c);
            set(r.begin, r.end);
        } else {
            set(c, c);
        }
    } else if (dragging_ && io.MouseDown[0] && (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)) {
        // The toolkit moved the cursor on its own unwrapped rows: the anchor
        // stays where the click put it.
        set(static_cast<std::size_t>(std::max(stb.select_start, 0)), wrapped_.hit(at, advances));
    }
}

void JournalField::paint(const GuiFonts& fonts, const ImGuiInputTextState* state, ImVec2 frame_min,
                         ImVec2 frame_max, ImVec2 text_origin) const {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Everything is clipped to the frame, and only the rows that cross the clip rectangle are
    // looked at.
    dl->PushClipRect(frame_min, frame_max, true);
    dl->AddRectFilled(frame_min, frame_max, fill_ink_, ImGui::GetStyle().FrameRounding);
    const float h = wrapped_.row_height();
    const auto [first, last] =
        wrapped_.rows_between(dl->GetClipRectMin().y - text_origin.y, dl->GetClipRectMax().y - text_origin.y);
    const FontAdvances advances(fonts);
    if (state && state->Stb.select_start != state->Stb.select_end) {
        // Negative toolkit offsets are read as zero.
        const auto from = static_cast<std::size_t>(std::max(state->Stb.select_start, 0));
        const auto to = static_cast<std::size_t>(std::max(state->Stb.select_end, 0));
        for (const SelectionSpan& span : wrapped_.selection(from, to, first, last, advances)) {
            const float top = text_origin.y + h * static_cast<float>(span.row);
            dl->AddRectFilled(ImVec2(text_origin.x + span.x0, top), ImVec2(text_origin.x + span.x1, top + h),
                              selection_ink_);
        }
    }
    paint_text_layout(dl, fonts, wrapped_.job(), wrapped_.layout(), text_origin);
    if (state) {
        const float blink = state->CursorAnim;
        // With blinking on, the caret shows while the blink time modulo 1.20 is at most 0.80. At
        // 1.0 it is hidden; at 1.3 the remainder is 0.1 and it shows. A blink time of zero or less
        // always shows it.
        const bool visible =
            !ImGui::GetIO().ConfigInputTextCursorBlink || blink <= 0.0f || std::fmod(blink, 1.20f) <= 0.80f;
        if (visible) {
            const FieldPoint at = wrapped_.caret_at(static_cast<std::size_t>(std::max(state->Stb.cursor, 0)), advances);
            // Flooring to whole points keeps the one-point caret line sharp.
            const float x = std::floor(text_origin.x + at.x);
            const float y = std::floor(text_origin.y + at.y);
            dl->AddLine(ImVec2(x, y + 0.5f), ImVec2(x, y + h - 1.5f), text_ink_);
        }
    }
    dl->PopClipRect();
}

bool JournalField::caret_moved(std::optional<std::size_t> offset) {
    // No move is reported on the first call after release() or when either offset is absent. The
    // offset is stored on every call, so each move is reported once.
    const bool moved = offset && last_caret_ && *offset != *last_caret_;
    last_caret_ = offset;
    return moved;
}

void JournalField::release() {
    if (!built_) return;
    // Dropping the rows and the text pointer makes the next rows() build afresh. Forgetting the
    // caret keeps the first caret after reopening from counting as a move.
    wrapped_ = WrappedField();
    built_ = false;
    text_data_ = nullptr;
    last_caret_.reset();
}

void scroll_band_into_view(float top, float bottom) {
    const float view_top = ImGui::GetWindowPos().y;
    const float view_bottom = view_top + ImGui::GetWindowHeight();
    if (top < view_top) {
        ImGui::SetScrollY(ImGui::GetScrollY() - (view_top - top));
    } else if (bottom > view_bottom) {
        // Scrolling down stops once the band's top reaches the view's top. With the view at 0 to
        // 100, a band at 90 to 130 scrolls by min(30, 90) = 30. A band at 50 to 250 scrolls by
        // only 50, so its top stays in sight.
        ImGui::SetScrollY(ImGui::GetScrollY() + std::min(bottom - view_bottom, top - view_top));
    }
}

}  // namespace orlune
