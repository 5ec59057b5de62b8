#pragma once
// The parts of a ws:// or wss:// address that the connection needs.
#include <string>
#include <string_view>

#include "common/result.h"

namespace orlune::session {

struct WsUrl {
    bool secure = false;
    std::string host;    // without the brackets of an IPv6 literal
    std::string port;    // 80 or 443 when the address names none
    std::string target;  // path and query, "/" at least
    bool host_is_ip = false;
    // The Host header value: brackets around an IPv6 literal, port when not the default.
    std::string host_header() const;
};

Result<WsUrl> parse_ws_url(std::string_view url);

}  // namespace orlune::session
