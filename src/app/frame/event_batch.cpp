#include "app/frame/event_batch.h"

namespace orlune {
namespace {

bool same_modifiers(const BatchEvent& a, const BatchEvent& b) {
    return a.ctrl == b.ctrl && a.alt == b.alt && a.shift == b.shift && a.super == b.super;
}

}  // namespace

bool EventBatch::take(const BatchEvent& e) {
    if (closed_) return false;
    const bool key = e.kind == BatchEvent::Kind::KeyPress || e.kind == BatchEvent::Kind::KeyRelease;
    if (hold_typing_ && (key || e.kind == BatchEvent::Kind::Text)) {
        closed_ = true;
        return false;
    }
    if (key) {
        const bool released_here = e.kind == BatchEvent::Kind::KeyRelease && pressed_.count(e.scancode) > 0;
        // A quick Ctrl+A whose Ctrl goes up before the A would reach the
        // toolkit as a plain A.
        if (released_here || (has_press_ && !same_modifiers(e, press_))) {
            closed_ = true;
            return false;
        }
    }
    if (e.kind == BatchEvent::Kind::KeyPress) {
        pressed_.insert(e.scancode);
        has_press_ = true;
        press_ = e;
        // What is typed after Enter goes to the next line, not into the one
        // being sent.
        if (e.enter) closed_ = true;
    }
    return true;
}

}  // namespace orlune
