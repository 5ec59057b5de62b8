#pragma once
// A layer under the WebSocket stream of the Linux client that reads the
// socket in large pieces. The WebSocket library reads through it at most to
// the end of the frame it is in, so between two messages nothing waits in the
// library's own small buffer: whatever follows is here, where the connection
// can take whole plain frames at once (see ws_frame_scan.h) and leave every
// other frame to the library.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include "session/ws_frame_scan.h"

namespace orlune::session {

template <class NextLayer>
class ReadAheadStream {
public:
    using next_layer_type = NextLayer;
    using executor_type = typename NextLayer::executor_type;

    template <class... Args>
    explicit ReadAheadStream(Args&&... args) : next_(std::forward<Args>(args)...) {}

    next_layer_type& next_layer() noexcept { return next_; }
    const next_layer_type& next_layer() const noexcept { return next_; }
    executor_type get_executor() noexcept { return next_.get_executor(); }

    // The opening is done: from here the bytes are frames. Until then reads
    // stop at the end of the answer's header.
    void frames_begin() { framing_ = true; }

    // The plain frame waiting at the front, when it is there whole; only
    // between two messages of the library.
    std::optional<PlainFrame> plain_frame(std::size_t max_payload) const {
        if (!framing_ || frame_left_ != 0) return std::nullopt;
        return session::plain_frame(buffered(), max_payload);
    }
    void consume(std::size_t n) { buffer_.consume(n); }
    // Bytes read from the socket and not yet taken.
    std::size_t buffered_size() const { return buffer_.size(); }

    template <class MutableBuffers, class Handler>
    auto async_read_some(const MutableBuffers& buffers, Handler&& handler) {
        return boost::asio::async_initiate<Handler, void(boost::system::error_code, std::size_t)>(
            [this](auto h, const MutableBuffers& b) { read(b, std::move(h), false); }, handler, buffers);
    }

    template <class ConstBuffers, class Handler>
    auto async_write_some(const ConstBuffers& buffers, Handler&& handler) {
        return next_.async_write_some(buffers, std::forward<Handler>(handler));
    }

private:
    // Enough for a few thousand game lines per read of the socket.
    static constexpr std::size_t kReadSize = 64 * 1024;

    std::string_view buffered() const {
        const auto data = buffer_.data();
        return {static_cast<const char*>(data.data()), data.size()};
    }

    // How much of what is buffered the library may take now; 0 when the
    // header of the next frame is not all here yet.
    std::size_t allowed() {
        const std::string_view bytes = buffered();
        if (bytes.empty()) return 0;
        if (!framing_) {
            if (header_ended_) return bytes.size();
            // The answer's header ends with an empty line.
            int state = crlf_state_;
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                const char want = (state % 2 == 0) ? '\r' : '\n';
                state = bytes[i] == want ? state + 1 : (bytes[i] == '\r' ? 1 : 0);
                if (state == 4) return i + 1;
            }
            return bytes.size();
        }
        if (frame_left_ == 0) {
            const auto length = frame_length(bytes);
            if (!length) return failed_ ? bytes.size() : 0;  // a cut header is the library's to report
            frame_left_ = *length;
        }
        return static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), frame_left_));
    }

    template <class MutableBuffers>
    std::size_t give(const MutableBuffers& to) {
        const std::size_t n = boost::asio::buffer_copy(to, boost::asio::buffer(buffer_.data(), allowed()));
        if (!framing_ && !header_ended_) {
            for (char c : buffered().substr(0, n)) {
                const char want = (crlf_state_ % 2 == 0) ? '\r' : '\n';
                crlf_state_ = c == want ? crlf_state_ + 1 : (c == '\r' ? 1 : 0);
                if (crlf_state_ == 4) header_ended_ = true;
            }
        }
        if (framing_ && frame_left_ != 0) frame_left_ -= n;
        buffer_.consume(n);
        return n;
    }

    // `completing`: called from a completion of the socket's, so the handler
    // may run at once; otherwise it is posted, never run inside the call.
    template <class MutableBuffers, class Handler>
    void read(const MutableBuffers& to, Handler h, bool completing) {
        const bool empty_request = boost::asio::buffer_size(to) == 0;
        std::size_t n = 0;
        if (!empty_request) n = give(to);
        if (n > 0 || empty_request || failed_) {
            const auto ec = n > 0 || empty_request ? boost::system::error_code{} : failed_;
            if (completing) {
                std::move(h)(ec, n);
            } else {
                boost::asio::post(next_.get_executor(),
                                  [h = std::move(h), ec, n]() mutable { std::move(h)(ec, n); });
            }
            return;
        }
        next_.async_read_some(buffer_.prepare(kReadSize),
                              [this, to, h = std::move(h)](boost::system::error_code ec, std::size_t got) mutable {
                                  buffer_.commit(got);
                                  if (ec) failed_ = ec;
                                  read(to, std::move(h), true);
                              });
    }

    NextLayer next_;
    boost::beast::flat_buffer buffer_;
    bool framing_ = false;
    bool header_ended_ = false;
    int crlf_state_ = 0;              // how much of "\r\n\r\n" was last given
    std::uint64_t frame_left_ = 0;    // bytes of the current frame not yet given; 0 between frames
    boost::system::error_code failed_;  // the socket's error, reported once the bytes before it are taken
};

// The WebSocket library closes the layer below through these.
template <class NextLayer>
void teardown(boost::beast::role_type role, ReadAheadStream<NextLayer>& stream, boost::system::error_code& ec) {
    using boost::beast::websocket::teardown;
    teardown(role, stream.next_layer(), ec);
}

template <class NextLayer, class TeardownHandler>
void async_teardown(boost::beast::role_type role, ReadAheadStream<NextLayer>& stream, TeardownHandler&& handler) {
    using boost::beast::websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::forward<TeardownHandler>(handler));
}

}  // namespace orlune::session
