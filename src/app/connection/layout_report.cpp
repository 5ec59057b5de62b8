#include "app/client_app.h"

namespace orlune {

void ClientApp::report_layout(float window_width) {
    compact = !screen_reader && window_width < 700.0f;
    if (conn_state != ConnState::Online) return;
    // The columns the journal really shows, narrow window or not: side
    // panels beside it leave it fewer than the window's width.
    proto::Layout layout{compact, text_columns};
    if (sent_layout == layout) return;
    send_request(layout);
    sent_layout = layout;
}

}  // namespace orlune
