/*
 * Decodes WebSocket frame headers at the start of a byte buffer. read_header finds the header's
 * size, the payload length and the mask bit, and gives up until all header bytes are present.
 * frame_length turns that into the frame's total size. plain_frame accepts only a complete, final,
 * unmasked text or binary frame with the shortest length encoding.
 */
#include "session/ws_frame_scan.h"

#include <limits>

#include "protocol/utf8_check.h"

namespace orlune::session {
namespace {

struct Header {
    std::size_t size = 0;  // header bytes
    std::uint64_t payload = 0;
    bool masked = false;
    bool shortest = true;  // the length takes no more bytes than it needs
};

std::optional<Header> read_header(std::string_view bytes) {
    if (bytes.size() < 2) return std::nullopt;
    const auto second = static_cast<unsigned char>(bytes[1]);
    Header h;
    h.masked = (second & 0x80) != 0;
    const unsigned short_len = second & 0x7f;
    // Second byte 0xFE: masked, short length 126, so 2 extra length bytes and a header of 2 + 2 +
    // 4 = 8 bytes.
    const std::size_t extra = short_len == 126 ? 2 : short_len == 127 ? 8 : 0;
    h.size = 2 + extra + (h.masked ? 4 : 0);
    if (bytes.size() < h.size) return std::nullopt;
    if (extra == 0) {
        h.payload = short_len;
        return h;
    }
    // Big-endian: the bytes 0x01 0x00 give 256.
    for (std::size_t i = 0; i < extra; ++i) h.payload = (h.payload << 8) | static_cast<unsigned char>(bytes[2 + i]);
    // A 2-byte length must carry at least 126 and an 8-byte one more than 0xffff. For example, 100
    // written in two bytes is not shortest.
    h.shortest = extra == 2 ? h.payload >= 126 : h.payload > 0xffff;
    return h;
}

}  // namespace

std::optional<std::uint64_t> frame_length(std::string_view bytes) {
    const auto h = read_header(bytes);
    if (!h) return std::nullopt;
    // A length beyond any real frame: the library refuses it on its header.
    if (h->payload > std::numeric_limits<std::uint64_t>::max() - h->size) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return h->size + h->payload;
}

std::optional<PlainFrame> plain_frame(std::string_view bytes, std::size_t max_payload) {
    if (bytes.empty()) return std::nullopt;
    const auto first = static_cast<unsigned char>(bytes[0]);
    // Final, no extension bits, text (1) or binary (2).
    if (first != 0x81 && first != 0x82) return std::nullopt;
    const auto h = read_header(bytes);
    // The subtraction cannot underflow, because read_header returned only after finding at least
    // h->size bytes; a frame whose payload is not all buffered is rejected.
    if (!h || h->masked || !h->shortest || h->payload > max_payload || h->payload > bytes.size() - h->size) {
        return std::nullopt;
    }
    PlainFrame frame;
    frame.text = first == 0x81;
    frame.payload = bytes.substr(h->size, static_cast<std::size_t>(h->payload));
    frame.length = h->size + frame.payload.size();
    // Text payloads for which proto::check_utf8 yields a true value are left to the library.
    if (frame.text && proto::check_utf8(frame.payload)) return std::nullopt;
    return frame;
}

}  // namespace orlune::session
