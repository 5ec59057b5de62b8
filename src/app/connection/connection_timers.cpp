#include <algorithm>

#include "app/client_app.h"
#include "app/connection/connection_timing.h"
#include "app/shell/window_shell.h"

namespace orlune {

namespace {
constexpr double kOpenTimeout = 6.0;
constexpr double kMaxRetryDelay = 15.0;
}  // namespace

void ClientApp::connection_timers(double now) {
    const double gap = now - last_frame_time;
    last_frame_time = now;
    // After a suspend, push timers back by the gap, but never beyond one full
    // wait from now.
    if (gap > 2.0) {
        if (connect_deadline) connect_deadline = std::min(*connect_deadline + gap, now + kOpenTimeout);
        if (retry_at) retry_at = std::min(*retry_at + gap, now + retry_delay);
    }

    // On the second marks before the deadline: the welcome screen's count
    // changes there, so its frames and the timers' are the same frames.
    auto repaint_soon = [this, now](double deadline) {
        if (platform.shell) platform.shell->request_repaint_after(next_second_mark(deadline, now) - now);
    };
    switch (conn_state) {
        case ConnState::Offline:
            if (refused_notice) return;
            if (!retry_at) {
                retry_at = now + retry_delay;
                repaint_soon(*retry_at);
            } else if (now >= *retry_at) {
                retry_delay = std::min(2.0 * retry_delay, kMaxRetryDelay);
                retry_at.reset();
                connect(now);
            } else {
                repaint_soon(*retry_at);
            }
            return;
        case ConnState::Online:
            return;
        case ConnState::Connecting:
            if (!connect_deadline) {
                connect_deadline = now + kOpenTimeout;
                repaint_soon(*connect_deadline);
            } else if (now >= *connect_deadline) {
                connection.reset();
                connect_deadline.reset();
                go_offline("tentative sans réponse", now);
            } else {
                repaint_soon(*connect_deadline);
            }
            return;
    }
}

}  // namespace orlune
