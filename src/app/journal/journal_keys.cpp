// The review keys and the journal window's keys.
#include "app/client_app.h"
#include "app/journal/review.h"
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

void ClientApp::journal_window_keys(FrameInput& input, FramePlan& plan) {
    const bool f6 = input.take_press({Key::F6});
    const bool open = journal_window_text.has_value();
    // While alarms are shown, Escape leads to their stop button and the
    // window stays open.
    const bool escape = open && alarms.empty() && input.take_press({Key::Escape});
    if (open && (f6 || escape)) {
        journal_window_text.reset();
        plan.focus_input = true;
        return;
    }
    if (!open && f6 && !review_lines.empty()) {
        journal_window_text = join(review_lines, "\n");
        journal_window_opening = true;
        return;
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
