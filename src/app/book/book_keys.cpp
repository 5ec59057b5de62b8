// The book reader's keys: F7 goes to the reader and back, Escape closes
// it, Tab walks its chapter list and text.
#include "app/book/book_layout.h"
#include "app/client_app.h"
#include "app/model/frame_input.h"
#include "app/model/frame_plan.h"

namespace orlune {

void ClientApp::book_reader_keys(FrameInput& input, FramePlan& plan) {
    if (!book_window_shown(book)) return;
    const bool f7 = input.take_press({Key::F7});
    if (!input.book_focused) {
        if (f7) book_focus_requested = true;
        return;
    }
    if (input.take_press({Key::Escape})) {
        close_book(book);
        plan.focus_input = true;
        return;
    }
    if (f7) {
        plan.focus_input = true;
        return;
    }
    plan.book_tab_backward = input.take_press({Key::Tab, false, false, true});
    plan.book_tab_forward = input.take_press({Key::Tab});
}

}  // namespace orlune
