/*
 * Once online, sends the server the local UTC offset in whole minutes, and sends it again only
 * when it differs from the last one sent.
 */
#include <cstdint>

#include "app/client_app.h"
#include "app/connection/utc_offset.h"

namespace orlune {

void ClientApp::report_clock() {
    if (conn_state != ConnState::Online) return;
    const long seconds =
        platform.utc_offset_seconds ? platform.utc_offset_seconds() : local_utc_offset_seconds();
    // Integer division truncates toward zero: -03:30 gives -210.
    const auto minutes = static_cast<std::int32_t>(seconds / 60);
    if (sent_clock == minutes) return;
    send_request(proto::Clock{minutes});
    sent_clock = minutes;
}

}  // namespace orlune
