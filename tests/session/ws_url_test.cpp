/*
 * Tests parse_ws_url, which splits a ws or wss URL into a secure flag, host, port, request target
 * and Host header value. It also checks which URLs are refused, whether the host is an IP literal,
 * and that the platform client's open fails on a URL it cannot read. Ports default to 80 for ws
 * and 443 for wss. IPv6 brackets are removed from the host but kept in the Host header.
 */
#include <gtest/gtest.h>

#include "session/ws_client.h"
#include "session/ws_url.h"

namespace orlune::session {
namespace {

TEST(WsUrl, ReadsSchemeHostPortAndPath) {
    struct Case {
        const char* url;
        bool secure;
        const char* host;
        const char* port;
        const char* target;
        const char* host_header;
    };
    const Case cases[] = {
        {"ws://localhost", false, "localhost", "80", "/", "localhost"},
        {"wss://orlune.example/ws", true, "orlune.example", "443", "/ws", "orlune.example"},
        {"ws://127.0.0.1:4000/jeu?x=1", false, "127.0.0.1", "4000", "/jeu?x=1", "127.0.0.1:4000"},
        {"wss://[::1]:8443/ws", true, "::1", "8443", "/ws", "[::1]:8443"},
        {"ws://[::1]", false, "::1", "80", "/", "[::1]"},
        {"wss://exemple.fr:443", true, "exemple.fr", "443", "/", "exemple.fr"},
        {"ws://exemple.fr?a=b", false, "exemple.fr", "80", "/?a=b", "exemple.fr"},
    };
    for (const auto& c : cases) {
        auto url = parse_ws_url(c.url);
        ASSERT_TRUE(url) << c.url << ": " << url.error();
        EXPECT_EQ(url->secure, c.secure) << c.url;
        EXPECT_EQ(url->host, c.host) << c.url;
        EXPECT_EQ(url->port, c.port) << c.url;
        EXPECT_EQ(url->target, c.target) << c.url;
        EXPECT_EQ(url->host_header(), c.host_header) << c.url;
    }
}

TEST(WsUrl, RefusesWhatCannotBeOpened) {
    // Refused: other schemes or an upper-case one, an empty host, port 0 or above 65535, a port
    // with non-digits or no digits, unclosed or invalid brackets, spaces or CR/LF anywhere, and
    // user info before the host.
    for (const char* url : {"http://exemple.fr", "WS://exemple.fr", "ws://", "ws://:80/",
                            "ws://exemple.fr:0", "ws://exemple.fr:70000", "ws://exemple.fr:8a",
                            "ws://exemple.fr:", "ws://[::1", "ws://[zz]:80", "ws://a b/",
                            "ws://exemple.fr/a b", "ws://exemple.fr/\r\nX: y",
                            "ws://moi:secret@exemple.fr/"}) {
        EXPECT_FALSE(parse_ws_url(url)) << url;
    }
}

TEST(WsUrl, KnowsAnAddressFromAName) {
    EXPECT_TRUE(parse_ws_url("ws://127.0.0.1")->host_is_ip);
    EXPECT_TRUE(parse_ws_url("ws://[::1]")->host_is_ip);
    EXPECT_FALSE(parse_ws_url("ws://localhost")->host_is_ip);
    // A dotted name that begins like an IPv4 address is still a name.
    EXPECT_FALSE(parse_ws_url("ws://1.2.3.4.example")->host_is_ip);
}

TEST(WsUrl, PlatformClientRefusesAnUnreadableAddress) {
    // open returns a false-testing value for an unparsable URL, with an empty option set and a
    // callback that does nothing.
    auto opened = make_platform_ws_client()->open("ftp://exemple.fr", {}, [] {});
    EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace orlune::session
