/*
 * Sends a request to the server as text prefixed with "&REQ", and only while a connection exists.
 */
#include "app/client_app.h"
#include "protocol/req_writer.h"

namespace orlune {

void ClientApp::send_request(const proto::ReqMsg& request) {
    if (!connection) return;
    connection->sender->send_text("&REQ" + proto::write_req_msg(request));
}

}  // namespace orlune
