// The WebSocket frame scan that takes a server's plain frames ahead of the
// library: any bytes, any size limit. A frame it takes lies wholly in the
// bytes, agrees with the header's own length, and a text frame is UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol/utf8_check.h"
#include "session/ws_frame_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the size limit; the rest is the stream.
    const std::size_t limit = std::size_t{1} << (data[0] % 24);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto length = orlune::session::frame_length(bytes);
    const auto frame = orlune::session::plain_frame(bytes, limit);
    if (!frame) return 0;
    const char* end = bytes.data() + bytes.size();
    if (!length || *length != frame->length || frame->length > bytes.size() || frame->payload.size() > limit ||
        frame->payload.data() < bytes.data() || frame->payload.data() + frame->payload.size() > end ||
        frame->payload.data() + frame->payload.size() != bytes.data() + frame->length ||
        (frame->text && orlune::proto::check_utf8(frame->payload))) {
        std::abort();
    }
    return 0;
}
