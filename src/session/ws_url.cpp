#include "session/ws_url.h"

#include <algorithm>
#include <cctype>

namespace orlune::session {
namespace {

bool is_ipv4(std::string_view host) {
    int parts = 0;
    while (true) {
        const auto dot = host.find('.');
        const std::string_view part = host.substr(0, dot);
        if (part.empty() || part.size() > 3) return false;
        if (!std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); })) {
            return false;
        }
        if (std::stoi(std::string(part)) > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        host.remove_prefix(dot + 1);
    }
    return parts == 4;
}

// Loose on purpose: the resolver rejects what slips through.
bool looks_like_ipv6(std::string_view host) {
    // Needs at least one colon, so a bare hex name such as "cafe" is not taken as IPv6; dots are
    // allowed for an embedded IPv4 tail.
    return host.find(':') != std::string_view::npos &&
           std::all_of(host.begin(), host.end(), [](unsigned char c) {
               return std::isxdigit(c) || c == ':' || c == '.';
           });
}

// Five digits at most keeps stoi in range; zero and values over 65535 fail, so "0" and "70000" are
// refused.
bool valid_port(std::string_view port) {
    if (port.empty() || port.size() > 5) return false;
    if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return false;
    }
    const int value = std::stoi(std::string(port));
    return value > 0 && value <= 65535;
}

}  // namespace

std::string WsUrl::host_header() const {
    // parse_ws_url refuses colons in unbracketed hosts, so any colon here marks an IPv6 literal:
    // host "::1" with port "8080" gives "[::1]:8080".
    std::string out = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    // The port is compared as text against the scheme's default, so it appears only when it
    // differs from 443 for wss or 80 for ws.
    if (port != (secure ? "443" : "80")) out += ":" + port;
    return out;
}

Result<WsUrl> parse_ws_url(std::string_view url) {
    WsUrl out;
    std::string_view rest;
    if (url.starts_with("wss://")) {
        out.secure = true;
        rest = url.substr(6);
    } else if (url.starts_with("ws://")) {
        rest = url.substr(5);
    } else {
        return Result<WsUrl>::fail("adresse sans ws:// ni wss://");
    }

    const auto path_start = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, path_start);
    std::string_view path = path_start == std::string_view::npos ? "" : rest.substr(path_start);
    if (const auto hash = path.find('#'); hash != std::string_view::npos) path = path.substr(0, hash);
    // Any '@' in the authority means user info, which is refused outright rather than stripped.
    if (authority.find('@') != std::string_view::npos) {
        return Result<WsUrl>::fail("identifiants refusés dans l'adresse");
    }

    std::string_view port;
    const bool bracketed = authority.starts_with("[");
    if (bracketed) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return Result<WsUrl>::fail("adresse IPv6 non fermée");
        // The host is the text between the brackets, stored without them: "[::1]:9000" gives host
        // "::1" and port "9000".
        out.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (!after.starts_with(":")) return Result<WsUrl>::fail("port illisible");
            port = after.substr(1);
            if (port.empty()) return Result<WsUrl>::fail("port illisible");
        }
        if (!looks_like_ipv6(out.host)) return Result<WsUrl>::fail("adresse IPv6 illisible");
    } else {
        // The last colon splits host from port. A second colon stays in the host and is refused by
        // the character check below, so an unbracketed IPv6 literal fails.
        const auto colon = authority.rfind(':');
        if (colon != std::string_view::npos) {
            port = authority.substr(colon + 1);
            authority = authority.substr(0, colon);
            if (port.empty()) return Result<WsUrl>::fail("port illisible");
        }
        out.host = std::string(authority);
    }
    if (out.host.empty()) return Result<WsUrl>::fail("hôte absent");
    for (unsigned char c : out.host) {
        // Spaces, control bytes, DEL and stray brackets are refused in any host; a colon is
        // allowed only in a bracketed one.
        if (c <= ' ' || c == 0x7f || c == '[' || c == ']' || (c == ':' && !bracketed)) {
            return Result<WsUrl>::fail("hôte illisible");
        }
    }
    if (!port.empty() && !valid_port(port)) return Result<WsUrl>::fail("port illisible");
    for (unsigned char c : path) {
        // A space or control character would break the request line.
        if (c <= ' ' || c == 0x7f) return Result<WsUrl>::fail("chemin illisible");
    }

    out.port = port.empty() ? (out.secure ? "443" : "80") : std::string(port);
    out.target = path.empty() ? "/" : (path.starts_with("?") ? "/" + std::string(path) : std::string(path));
    // Bracketed hosts count as IP without further test; other hosts count only when they pass the
    // IPv4 check, so "example.com" gives false.
    out.host_is_ip = bracketed || is_ipv4(out.host);
    return Result<WsUrl>::ok(std::move(out));
}

}  // namespace orlune::session
