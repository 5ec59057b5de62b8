// A book arriving takes the keyboard from the input line. It says so first,
// with the way out and back in, and waits until the player stops typing:
// the keys of a command under way still reach the input line, in order.
#include "app/client_app.h"
#include "app/model/frame_input.h"
#include "app/shell/window_shell.h"

namespace orlune {
namespace {

// The pause in typing after which the reader takes the keyboard.
constexpr double kBookHandoff = 0.3;

}  // namespace

void ClientApp::announce_book(double now) {
    book_focus_requested = true;
    book_focus_text = false;
    book_handoff_at = now + kBookHandoff;
    // Spoken after the game text that came before the book, and kept for
    // review with it.
    speech_queue.push_back(SpeechItem{
        false, "Livre ouvert : " + book.title + ". F7 ou Échap pour revenir à la saisie, F7 pour y retourner."});
}

void ClientApp::book_handoff_step(const FrameInput& input) {
    if (!book_handoff_at) return;
    if (!book_focus_requested || book.chapters.empty() || !book.open) {
        book_handoff_at.reset();
        return;
    }
    if (input.typing()) book_handoff_at = input.time + kBookHandoff;
    if (*book_handoff_at <= input.time) {
        book_handoff_at.reset();
    } else if (platform.shell) {
        platform.shell->request_repaint_after(*book_handoff_at - input.time);
    }
}

}  // namespace orlune
