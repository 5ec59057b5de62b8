// The review keys and the journal window's keys.
#include "app/client_app.h"
#include "app/journal/journal_find.h"
#include "app/journal/quick_recall_step.h"
#include "app/journal/review.h"
#include "app/shell/window_shell.h"
#include "app/model/frame_input.h"
#include "app/model/frame_plan.h"
#include "common/text.h"

namespace orlune {

void ClientApp::review_keys_step(const ReviewKeys& keys) {
    auto step = review_step(review_lines, review_pos, keys);
    if (!step) return;
    review_pos = step->pos;
    voice_to_speak(step->spoken, true);
}

void ClientApp::quick_recall_step(int slot, double now) {
    auto action = recall_line(quick_recall, review_lines, slot, now);
    if (!action) return;
    if (action->copied && platform.shell) platform.shell->set_clipboard(*action->copied);
    voice_to_speak(action->spoken, true);
}

void ClientApp::journal_find_step(bool older, std::optional<std::size_t> caret_line) {
    if (!journal_window_text || !journal_find) return;
    std::vector<std::string> lines;
    for (std::string_view line : split_lines(*journal_window_text)) lines.emplace_back(line);
    // Once found, the search goes on from the line found, whatever the
    // caret shows in between.
    const std::size_t from = journal_find->found_line.value_or(caret_line.value_or(lines.size()));
    const auto found = find_line(lines, journal_find->query, from, older);
    if (!found) {
        voice_to_speak("Aucun résultat", true);
        return;
    }
    journal_find->found_line = *found;
    journal_find->place_caret = true;
    voice_to_speak(lines[*found], true);
}

void ClientApp::journal_window_keys(FrameInput& input, FramePlan& plan) {
    const bool f6 = input.take_press({Key::F6});
    const bool open = journal_window_text.has_value();
    // While alarms are shown, Escape leads to their stop button and the
    // window and its find field stay open.
    if (open && journal_find && alarms.empty()) {
        // Escape leaves the find field for the text, where its caret stands.
        if (input.take_press({Key::Escape})) {
            journal_find.reset();
            plan.focus_journal_text = true;
        }
    }
    const bool escape = open && alarms.empty() && input.take_press({Key::Escape});
    if (open && (f6 || escape)) {
        journal_window_text.reset();
        journal_window_styles.clear();
        journal_find.reset();
        plan.focus_input = true;
        return;
    }
    if (!open && f6 && !review_lines.empty()) {
        journal_window_text = join(review_lines, "\n");
        journal_window_styles.clear();
        std::size_t at = 0;
        for (std::size_t i = 0; i < review_lines.size(); ++i) {
            const std::size_t length = char_count(review_lines[i]);
            if (i < review_styles.size()) a11y_append_runs(review_styles[i], 0, length, at, journal_window_styles);
            at += length + 1;
        }
        journal_window_opening = true;
        return;
    }
    if (open && input.take_press({Key::F, true})) {
        if (!journal_find) journal_find.emplace();
        journal_find->focus_field = true;
    }
    if (open) {
        const bool newer = input.take_press({Key::F3, false, false, true});
        const bool older = input.take_press({Key::F3});
        bool enter = false;
        if (journal_find && input.journal_find_focused) {
            // Enter stays with the frame: the field would end its editing.
            for (auto& event : input.keys) {
                if (event.key != Key::Enter) continue;
                event.consumed = true;
                enter = enter || event.pressed;
            }
        }
        if (journal_find && (newer || older || enter)) journal_find_step(!newer, input.journal_caret_line);
    }
    // The word jumps serve the journal window's text and the book's.
    if ((open && input.journal_text_focused) || input.book_text_focused) {
        for (auto& event : input.keys) {
            if (event.consumed || event.alt || !event.ctrl) continue;
            if (event.key != Key::ArrowLeft && event.key != Key::ArrowRight) continue;
            event.consumed = true;
            if (event.pressed) plan.word_moves.push_back({event.key == Key::ArrowRight, event.shift});
        }
    }
}

}  // namespace orlune
