/*
 * Reads the local time for the top bar and asks the shell for a repaint at the next minute, so the
 * clock turns without input; it gives nullopt when the platform has no clock source.
 */
#include <optional>

#include "app/banner/banner_layout.h"
#include "app/client_app.h"
#include "app/shell/window_shell.h"

namespace orlune {

std::optional<LocalTime> ClientApp::banner_clock() {
    if (!platform.local_time) return std::nullopt;
    const LocalTime now = platform.local_time();
    if (platform.shell) platform.shell->request_repaint_after(seconds_to_next_minute(now.second));
    return now;
}

}  // namespace orlune
