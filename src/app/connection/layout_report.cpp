#include "app/client_app.h"

namespace orlune {

void ClientApp::report_layout(float window_width) {
    compact = !screen_reader && window_width < 700.0f;
    if (conn_state != ConnState::Online) return;
    // Columns only matter to the server while the window is narrow.
    proto::Layout layout{compact, compact ? text_columns : std::nullopt};
    if (sent_layout == layout) return;
    send_request(layout);
    sent_layout = layout;
}

}  // namespace orlune
