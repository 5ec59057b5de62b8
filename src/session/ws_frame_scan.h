#pragma once
// The frames of a server's WebSocket byte stream, read from their headers.
// A plain data frame that is already buffered can then be taken without a
// round through the connection's event loop; anything out of the ordinary is
// left to the WebSocket library, which judges it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orlune::session {

// Bytes from the start of the frame that `bytes` begins with to its end,
// once its header is complete.
std::optional<std::uint64_t> frame_length(std::string_view bytes);

struct PlainFrame {
    bool text = false;
    std::string_view payload;
    std::size_t length = 0;  // header and payload
};

// The frame that `bytes` begins with, when it is there whole and is a final,
// unmasked text or binary frame with the shortest length encoding, at most
// `max_payload` bytes, and valid UTF-8 if it is text.
std::optional<PlainFrame> plain_frame(std::string_view bytes, std::size_t max_payload);

}  // namespace orlune::session
