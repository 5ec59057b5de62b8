// Keys the toolkit's multi-line text fields do not handle as a reader expects.
#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/a11y/journal_words.h"
#include "app/gui/gui_frame.h"
#include "app/model/frame_plan.h"
#include "common/text.h"

namespace orlune {

void keep_arrow_up_from_text_end(ImGuiInputTextState& state) {
    auto& stb = state.Stb;
    const int end = state.CurLenW;
    if (end == 0 || stb.cursor != end || stb.select_start != stb.select_end) return;
    if (!ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow)) || ImGui::GetIO().KeyCtrl) return;
    int row_start = end;
    while (row_start > 0 && state.TextW[row_start - 1] != '\n') --row_start;
    if (row_start == end) return;  // after a line feed the end is a row of its own
    ImGuiContext& g = *GImGui;
    float x = 0.0f;
    for (int i = row_start; i < end; ++i) x += g.Font->GetCharAdvance(state.TextW[i]) * (g.FontSize / g.Font->FontSize);
    stb.cursor = stb.select_start = stb.select_end = end - 1;
    stb.has_preferred_x = 1;
    stb.preferred_x = x;
}

// The toolkit holds one 16-bit unit per character and turns characters
// beyond U+FFFF into U+FFFD, so its indices are the value's character
// indices; the words are taken from the value itself so a letter beyond
// U+FFFF stays a word character, as the screen reader's words have it.
void apply_word_moves(ImGuiInputTextState& state, std::string_view value, const std::vector<WordMove>& moves) {
    std::u32string text = to_u32(value);
    if (text.size() != static_cast<std::size_t>(state.CurLenW)) {
        text.assign(state.TextW.Data, state.TextW.Data + state.CurLenW);
    }
    for (const auto& move : moves) {
        const auto c = static_cast<int>(
            journal_word_jump(text, static_cast<std::size_t>(std::max(state.Stb.cursor, 0)), move.forward));
        if (move.extend) {
            if (state.Stb.select_start == state.Stb.select_end) state.Stb.select_start = state.Stb.cursor;
            state.Stb.select_end = c;
        } else {
            state.Stb.select_start = state.Stb.select_end = c;
        }
        state.Stb.cursor = c;
    }
    state.CursorFollow = true;
    state.CursorAnimReset();
}

}  // namespace orlune
