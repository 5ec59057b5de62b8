#include "app/a11y/screen_reader_key_gate.h"

namespace orlune {

bool ScreenReaderKeyGate::passes(WindowEventKind kind) {
    switch (kind) {
    case WindowEventKind::KeyPress:
    case WindowEventKind::KeyRelease: {
        const bool taken = answer_.value_or(false);
        answer_.reset();
        // What a taken key typed follows it; anything up to the next key.
        drop_text_ = taken && kind == WindowEventKind::KeyPress;
        return !taken;
    }
    case WindowEventKind::Text: return !drop_text_;
    case WindowEventKind::Other: return true;
    }
    return true;
}

}  // namespace orlune
