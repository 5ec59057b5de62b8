// The WebSocket client on Linux: Boost.Beast over Asio, OpenSSL for wss://.
// Each connection runs its own io_context on its own thread; the GUI thread
// only posts writes and takes events from a bounded queue. Dropping the ends
// asks the thread to stop and returns at once; the thread ends on its own.
#include <algorithm>
#include <chrono>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <pthread.h>

#include "session/connection_threads.h"
#include "session/event_queue.h"
#include "session/read_ahead_stream.h"
#include "session/ws_client.h"
#include "session/ws_url.h"

namespace orlune::session {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using boost::system::error_code;

// A bound on the polite close when the connection is dropped, so that a
// silent server cannot hold the GUI thread.
constexpr auto kCloseGrace = std::chrono::milliseconds(500);
// Resolving, TCP and TLS set-up; the lifecycle gives up much earlier anyway.
constexpr auto kSetupTimeout = std::chrono::seconds(30);
// Read buffer kept between messages.
constexpr std::size_t kKeptBuffer = 1024 * 1024;
// Messages handed over at once: one lock and one wake-up for all of them.
constexpr std::size_t kGroupBytes = 256 * 1024;
// While the reader gathers, the socket wakes its thread only once this much
// waits (or on its end, an error, or memory pressure): otherwise every
// segment would still wake it, to find no read to do.
constexpr int kGatherWakeBytes = 64 * 1024;

// Everything below runs on the connection's own thread.
class Session {
public:
    virtual ~Session() = default;
    virtual void start() = 0;
    virtual void send(std::string text) = 0;
    virtual void shutdown() = 0;
};

template <class Stream>
class SessionImpl : public Session, public std::enable_shared_from_this<SessionImpl<Stream>> {
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;
    using Layered = ReadAheadStream<Stream>;

public:
    SessionImpl(net::io_context& ioc, WsUrl url, WsOptions options,
                std::shared_ptr<EventQueue> channel)
        requires(!kTls)
        : url_(std::move(url)), options_(options), channel_(std::move(channel)), ioc_(ioc), resolver_(ioc),
          close_timer_(ioc), gather_timer_(ioc), ws_(ioc) {}

    SessionImpl(net::io_context& ioc, ssl::context& tls, WsUrl url, WsOptions options,
                std::shared_ptr<EventQueue> channel)
        requires kTls
        : url_(std::move(url)), options_(options), channel_(std::move(channel)), ioc_(ioc), resolver_(ioc),
          close_timer_(ioc), gather_timer_(ioc), ws_(ioc, tls) {}

    void start() override {
        resolver_.async_resolve(url_.host, url_.port,
                                [self = this->shared_from_this()](error_code ec,
                                                                 tcp::resolver::results_type r) {
                                    self->on_resolve(ec, std::move(r));
                                });
    }

    void send(std::string text) override {
        if (done_) return;
        outbox_.push_back(std::move(text));
        if (open_ && !writing_) write_next();
    }

    void shutdown() override {
        if (shut_) return;
        shut_ = true;
        done_ = true;  // nobody reads the events any more
        // The close's own reads must be woken by the server's answer.
        if (gathering_) set_wake_level(1);
        if (open_ && !writing_ && !closing_) {
            closing_ = true;
            close_timer_.expires_after(kCloseGrace);
            close_timer_.async_wait([self = this->shared_from_this()](error_code ec) {
                if (!ec) self->close_socket();
            });
            ws_.async_close(websocket::close_code::normal,
                            [self = this->shared_from_this()](error_code) {
                                self->close_timer_.cancel();
                                self->close_socket();
                            });
            return;
        }
        close_socket();
    }

    // Called on the GUI thread when the queue has room again.
    std::function<void()> resume_reading() {
        return [self = this->shared_from_this()] {
            net::post(self->ioc_, [self] {
                self->held_.reset();
                if (!self->done_) self->read_next();
            });
        };
    }

private:
    void on_resolve(error_code ec, tcp::resolver::results_type results) {
        if (ec) return fail(ec);
        auto& tcp_layer = beast::get_lowest_layer(ws_);
        tcp_layer.expires_after(kSetupTimeout);
        tcp_layer.async_connect(results, [self = this->shared_from_this()](
                                             error_code ec, const tcp::endpoint&) {
            self->on_connect(ec);
        });
    }

    void on_connect(error_code ec) {
        if (ec) return fail(ec);
        if constexpr (kTls) {
            SSL* ssl = ws_.next_layer().next_layer().native_handle();
            bool ok;
            if (url_.host_is_ip) {
                ok = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), url_.host.c_str()) == 1;
            } else {
                ok = SSL_set_tlsext_host_name(ssl, url_.host.c_str()) == 1 &&
                     SSL_set1_host(ssl, url_.host.c_str()) == 1;
            }
            if (!ok) return fail_text("nom d'hôte refusé par TLS");
            ws_.next_layer().next_layer().async_handshake(
                ssl::stream_base::client,
                [self = this->shared_from_this()](error_code ec) { self->on_tls(ec); });
        } else {
            start_ws_handshake();
        }
    }

    void on_tls(error_code ec) {
        if (ec) return fail(ec);
        start_ws_handshake();
    }

    void start_ws_handshake() {
        // From here the websocket stream keeps its own time-outs.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& req) {
            req.set(beast::http::field::user_agent, "Orlune");
        }));
        ws_.read_message_max(options_.max_message_size);
        ws_.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
            if (kind == websocket::frame_type::close || done_) return;
            channel_->push(WsEvent{WsEvent::Kind::Other, std::string(payload.data(), payload.size())});
        });
        ws_.async_handshake(url_.host_header(), url_.target,
                            [self = this->shared_from_this()](error_code ec) {
                                self->on_handshake(ec);
                            });
    }

    void on_handshake(error_code ec) {
        if (ec) return fail(ec);
        if (done_) return;
        open_ = true;
        ws_.next_layer().frames_begin();
        channel_->push(WsEvent{WsEvent::Kind::Opened, {}});
        read_next();
        if (!outbox_.empty()) write_next();
    }

    // What is already buffered goes over in groups; the library reads the
    // rest, and every frame that is not plain.
    void read_next() {
        for (;;) {
            const bool more = take_buffered(channel_->room());
            channel_->push_pack(pack_);
            // A full queue stops the reading; the server then waits on TCP.
            // With no read pending the loop would run out of work and end, so
            // it is kept alive until the reading resumes.
            if (channel_->room() == 0 && !channel_->has_room_or(resume_reading())) {
                held_.emplace(ioc_.get_executor());
                return;
            }
            if (!more) break;
        }
        if (gather()) return;
        reading_.emplace(message_);
        ws_.async_read(*reading_, [self = this->shared_from_this()](error_code ec, std::size_t) {
            self->on_read(ec);
        });
    }

    // Lines that come one TCP segment each would cost a read, a hand-over
    // and a wait on the socket apiece. While the window is due to drain what
    // it has, they would only join that drain: they are left in the socket
    // and read together once it drained. Bytes already waiting are read at
    // once, so a flood goes at full speed. A window that is late to drain is
    // not waited for again until it has drained: the queue is there for it.
    bool gather() {
        if (late_ || !channel_->awaiting_drain() || bytes_waiting()) return false;
        auto self = this->shared_from_this();
        if (!channel_->call_after_drain([self] {
                net::post(self->ioc_, [self] {
                    self->late_ = false;
                    self->end_gather();
                });
            })) {
            return false;
        }
        gathering_ = true;
        set_wake_level(kGatherWakeBytes);
        gather_timer_.expires_after(options_.longest_gather);
        gather_timer_.async_wait([self](error_code ec) {
            if (ec) return;
            self->late_ = true;
            self->end_gather();
        });
        return true;
    }

    void end_gather() {
        if (!gathering_) return;
        gathering_ = false;
        gather_timer_.cancel();
        set_wake_level(1);
        if (!done_) read_next();
    }

    void set_wake_level(int bytes) {
        error_code ec;
        beast::get_lowest_layer(ws_).socket().set_option(net::socket_base::receive_low_watermark(bytes), ec);
    }

    bool bytes_waiting() {
        if (ws_.next_layer().buffered_size() > 0) return true;
        error_code ec;
        if (beast::get_lowest_layer(ws_).socket().available(ec) > 0 || ec) return true;
        if constexpr (kTls) return SSL_has_pending(ws_.next_layer().next_layer().native_handle()) == 1;
        return false;
    }

    // Adds the buffered plain frames to the pack while it weighs less than
    // `room`, or a group's worth; true when it stopped for the weight.
    bool take_buffered(std::size_t room) {
        auto& stream = ws_.next_layer();
        std::size_t weight = pack_.weight();
        const std::size_t limit = std::min(room, kGroupBytes);
        while (weight < limit) {
            const auto frame = stream.plain_frame(options_.max_message_size);
            if (!frame) return false;
            pack_.add(frame->text ? WsEvent::Kind::Text : WsEvent::Kind::Binary, frame->payload);
            weight += frame->payload.size() + 64;
            stream.consume(frame->length);
        }
        return true;
    }

    void on_read(error_code ec) {
        if (ec == websocket::error::closed) {
            if (!done_) channel_->push(WsEvent{WsEvent::Kind::Closed, {}});
            done_ = true;
            return;
        }
        if (ec) return fail(ec);
        if (done_) return;
        const auto kind = ws_.got_text() ? WsEvent::Kind::Text : WsEvent::Kind::Binary;
        reading_.reset();
        if (message_.size() > kKeptBuffer) {
            // Handed on in the storage it was read into: a huge message is
            // never held twice, and its room is not kept for the session.
            pack_.adopt(kind, std::exchange(message_, std::string()));
        } else {
            pack_.add(kind, std::string_view(message_));
            message_.clear();
            if (message_.capacity() > kKeptBuffer) message_.shrink_to_fit();
        }
        read_next();
    }

    void write_next() {
        writing_ = true;
        ws_.text(true);
        ws_.async_write(net::buffer(outbox_.front()),
                        [self = this->shared_from_this()](error_code ec, std::size_t) {
                            self->on_write(ec);
                        });
    }

    void on_write(error_code ec) {
        writing_ = false;
        if (ec) return fail(ec);
        if (!outbox_.empty()) outbox_.pop_front();
        if (!outbox_.empty() && !done_) write_next();
    }

    void fail(error_code ec) { fail_text(ec.message()); }

    void fail_text(std::string text) {
        if (!done_) channel_->push(WsEvent{WsEvent::Kind::Error, std::move(text)});
        done_ = true;
        close_socket();
    }

    void close_socket() {
        resolver_.cancel();
        close_timer_.cancel();
        gather_timer_.cancel();
        beast::get_lowest_layer(ws_).close();
        // Once dropped, nothing is left to wait for, not even the stream's
        // own time-outs: the loop ends and the thread with it.
        if (shut_) ioc_.stop();
    }

    WsUrl url_;
    WsOptions options_;
    std::shared_ptr<EventQueue> channel_;
    net::io_context& ioc_;
    tcp::resolver resolver_;
    net::steady_timer close_timer_;
    net::steady_timer gather_timer_;
    websocket::stream<Layered> ws_;
    // The message being read by the library, and the view it reads through.
    std::string message_;
    std::optional<net::dynamic_string_buffer<char, std::char_traits<char>, std::allocator<char>>> reading_;
    MessagePack pack_;  // messages on their way to the queue
    std::optional<net::executor_work_guard<net::io_context::executor_type>> held_;
    std::deque<std::string> outbox_;
    bool open_ = false;
    bool writing_ = false;
    bool closing_ = false;
    bool gathering_ = false;  // waiting for the window's drain, no read pending
    bool late_ = false;       // the window did not drain in time, and has not since
    bool done_ = false;  // no further event is delivered
    bool shut_ = false;
};

// The connection's loop and its thread. The thread holds the runner until
// its loop ends, so dropping the ends never waits for it.
class Runner : public std::enable_shared_from_this<Runner> {
public:
    Runner(std::unique_ptr<ssl::context> tls, std::shared_ptr<EventQueue> channel)
        : tls_(std::move(tls)), channel_(std::move(channel)) {}

    void start(std::shared_ptr<Session> session) {
        session_ = std::move(session);
        net::post(ioc_, [s = session_] { s->start(); });
        std::thread([self = shared_from_this()] {
            ConnectionThreadMark mark;
            self->run();
        }).detach();
    }

    void send(std::string text) {
        net::post(ioc_, [s = session_, t = std::move(text)]() mutable { s->send(std::move(t)); });
    }

    // Both ends are gone: no event or wake-up any more, and the session
    // closes (politely when open, for a bounded time).
    void stop() {
        channel_->close();
        net::post(ioc_, [s = session_] { s->shutdown(); });
    }

    EventQueue& channel() { return *channel_; }
    net::io_context& ioc() { return ioc_; }
    ssl::context* tls() { return tls_.get(); }

private:
    void run() {
        pthread_setname_np(pthread_self(), "orlune-reseau");  // its CPU is measured by name
        for (;;) {
            try {
                ioc_.run();
                return;
            } catch (const std::exception& e) {
                channel_->push(WsEvent{WsEvent::Kind::Error, e.what()});
                // The session is in an unknown state: stop it.
                session_->shutdown();
            }
        }
    }

    // Destroyed last: the TLS streams keep pointers into it.
    std::unique_ptr<ssl::context> tls_;
    net::io_context ioc_{1};
    std::shared_ptr<EventQueue> channel_;
    std::shared_ptr<Session> session_;
};

// Shared by both ends; the last one to go stops the runner.
class Ends {
public:
    explicit Ends(std::shared_ptr<Runner> runner) : runner_(std::move(runner)) {}
    ~Ends() { runner_->stop(); }
    Ends(const Ends&) = delete;
    Ends& operator=(const Ends&) = delete;
    Runner& runner() { return *runner_; }

private:
    std::shared_ptr<Runner> runner_;
};

class BeastSender : public WsSender {
public:
    explicit BeastSender(std::shared_ptr<Ends> ends) : ends_(std::move(ends)) {}
    void send_text(std::string text) override { ends_->runner().send(std::move(text)); }

private:
    std::shared_ptr<Ends> ends_;
};

class BeastReceiver : public WsReceiver {
public:
    explicit BeastReceiver(std::shared_ptr<Ends> ends) : ends_(std::move(ends)) {}
    void drain(std::vector<WsEvent>& out) override { ends_->runner().channel().drain(out); }
    void drain_up_to(std::vector<WsEvent>& out, std::size_t max_bytes) override {
        ends_->runner().channel().drain(out, max_bytes);
    }
    bool end_waiting() override { return ends_->runner().channel().finished(); }

private:
    std::shared_ptr<Ends> ends_;
};

Result<std::unique_ptr<ssl::context>> make_tls_context() {
    auto ctx = std::make_unique<ssl::context>(ssl::context::tls_client);
    error_code ec;
    // Honours SSL_CERT_FILE and SSL_CERT_DIR, like every OpenSSL client.
    ctx->set_default_verify_paths(ec);
    if (!ec) ctx->set_verify_mode(ssl::verify_peer, ec);
    if (ec) return Result<std::unique_ptr<ssl::context>>::fail(ec.message());
    SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
    return Result<std::unique_ptr<ssl::context>>::ok(std::move(ctx));
}

class BeastWsClient : public WsClient {
public:
    Result<WsConnection> open(const std::string& url, const WsOptions& options,
                              std::function<void()> wake) override {
        auto parsed = parse_ws_url(url);
        if (!parsed) return Result<WsConnection>::fail(parsed.error());

        std::unique_ptr<ssl::context> tls;
        if (parsed->secure) {
            auto made = make_tls_context();
            if (!made) return Result<WsConnection>::fail(made.error());
            tls = std::move(*made);
        }
        auto channel = std::make_shared<EventQueue>(kMaxPendingBytes, std::move(wake), options.read_command);
        auto runner = std::make_shared<Runner>(std::move(tls), channel);
        std::shared_ptr<Session> session;
        if (parsed->secure) {
            session = std::make_shared<SessionImpl<beast::ssl_stream<beast::tcp_stream>>>(
                runner->ioc(), *runner->tls(), std::move(*parsed), options, channel);
        } else {
            session = std::make_shared<SessionImpl<beast::tcp_stream>>(
                runner->ioc(), std::move(*parsed), options, channel);
        }
        runner->start(std::move(session));
        auto ends = std::make_shared<Ends>(std::move(runner));
        return Result<WsConnection>::ok(
            WsConnection{std::make_shared<BeastSender>(ends), std::make_shared<BeastReceiver>(ends)});
    }
};

}  // namespace

std::shared_ptr<WsClient> make_platform_ws_client() {
    return std::make_shared<BeastWsClient>();
}

}  // namespace orlune::session
