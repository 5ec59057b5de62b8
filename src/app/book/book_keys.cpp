// The book reader's keys: F7 goes to the reader and back, Escape goes back
// to the input line, Tab walks its chapter list and text. Leaving keeps the
// book: F7 opens it again until the server sends another or closes it.
#include "app/book/book_layout.h"
#include "app/client_app.h"
#include "app/model/frame_input.h"
#include "app/model/frame_plan.h"

namespace orlune {

void ClientApp::book_reader_keys(FrameInput& input, FramePlan& plan) {
    if (book.chapters.empty()) return;
    const bool f7 = input.take_press({Key::F7});
    if (!book_window_shown(book) || !input.book_focused) {
        if (f7) {
            book.open = true;
            book_focus_requested = true;
            // The player asked: no waiting for the typing to pause.
            book_handoff_at.reset();
        }
        return;
    }
    // While alarms are shown, Escape leads to their stop button; the book
    // stays as it is.
    const bool escape = alarms.empty() && input.take_press({Key::Escape});
    if (escape || f7) {
        book_focus_text = input.book_text_focused;
        if (escape) close_book(book);
        plan.focus_input = true;
        return;
    }
    plan.book_tab_backward = input.take_press({Key::Tab, false, false, true});
    plan.book_tab_forward = input.take_press({Key::Tab});
}

}  // namespace orlune
