#include "app/client_app.h"
#include "app/shell/window_shell.h"

namespace orlune {

void ClientApp::mask_focus_step(double now) {
    if (!seen_mask) {
        seen_mask = mask;
        return;
    }
    if (mask != *seen_mask) {
        // The field gives up the focus and takes it back in its new form.
        focus_input_at = now + 0.2;
        if (platform.shell) platform.shell->request_repaint();
        seen_mask = mask;
    }
}

bool ClientApp::input_handoff_pending(double now) const {
    if (seen_mask && *seen_mask != mask) return true;
    return focus_input_at && *focus_input_at > now;
}

}  // namespace orlune
