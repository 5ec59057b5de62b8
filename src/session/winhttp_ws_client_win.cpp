// The WebSocket client on Windows: WinHTTP's WebSocket API in synchronous
// mode, so TLS, certificate checks and proxies are the system's own. One
// thread opens the connection and reads; a second one writes, so a slow send
// never holds back the reading. Both hold the link; the ends only signal it.
// The reader waits while the GUI's queue is full, so a flooding server meets
// TCP's back-pressure instead of filling the memory.
#include <windows.h>
#include <winhttp.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "session/connection_threads.h"
#include "session/event_queue.h"
#include "session/ws_client.h"
#include "session/ws_url.h"

namespace orlune::session {
namespace {

// Converts UTF-8 to UTF-16 in two passes: the first call, with no output buffer, returns the count
// of wide characters needed, and the second fills a string of exactly that size. Empty input
// returns at once, so the size query is never asked about zero bytes.
std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// The reverse of widen, with the same two-pass sizing; `size` counts wchar_t units, not bytes.
std::string narrow(const wchar_t* text, std::size_t size) {
    if (size == 0) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), out.data(), n, nullptr, nullptr);
    return out;
}

// "WinHttpSendRequest : erreur 12029 (…)", with the system's wording when it has one.
std::string win_error(const char* call, DWORD code) {
    std::string out = std::string(call) + " : erreur " + std::to_string(code);
    wchar_t* message = nullptr;
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_FROM_HMODULE;
    // FROM_HMODULE and FROM_SYSTEM together look the code up in winhttp.dll's messages and in the
    // system's. ALLOCATE_BUFFER makes FormatMessageW store a LocalAlloc'ed pointer through
    // `&message`, which explains the cast and the LocalFree below. `n` is the count of characters
    // written.
    const DWORD n = FormatMessageW(flags, GetModuleHandleW(L"winhttp.dll"), code, 0,
                                   reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (n > 0 && message != nullptr) {
        std::string text = narrow(message, n);
        // System messages end with a line break; trimming trailing CR, LF and spaces keeps the
        // closing parenthesis right after the wording.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
            text.pop_back();
        }
        if (!text.empty()) out += " (" + text + ")";
    }
    if (message != nullptr) LocalFree(message);
    return out;
}

// Holds the four WinHTTP handles, the outbox and the event queue. Each thread captures a
// shared_ptr to it, and so does Owner, so it outlives whichever of them ends first.
class Link : public std::enable_shared_from_this<Link> {
public:
    // channel_ is bounded by kMaxPendingBytes, calls `wake`, and gets the option's read_command.
    Link(WsUrl url, WsOptions options, std::function<void()> wake)
        : url_(std::move(url)), options_(options), channel_(kMaxPendingBytes, std::move(wake), options.read_command) {}

    ~Link() { close_handles(); }

    // shared_from_this needs the Link to be owned by a shared_ptr already, which open arranges
    // with make_shared before calling start.
    void start() {
        std::thread([self = shared_from_this()] {
            ConnectionThreadMark mark;
            self->run_reader();
        }).detach();
    }

    void send(std::string text) {
        {
            // stopping_ and outbox_ change under one lock, so no text is queued after the writer
            // has decided to leave. Once stopping, texts are dropped.
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            outbox_.push_back(std::move(text));
        }
        cv_.notify_all();
    }

    // Both ends are gone: stop delivering, close politely when open, and
    // abort whatever call is still blocking.
    void stop() {
        channel_.close();
        HINTERNET pending_request = nullptr;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            // Once socket_ is set, the upgrade is done and the writer, woken below, sends the
            // close frame. Before that, only the request handle is taken: its blocking call is
            // what would keep the reader stuck. Nulling request_ under the lock keeps
            // close_handles from closing it a second time.
            if (socket_ == nullptr) {
                // Still opening: closing the request makes the blocking call return.
                pending_request = request_;
                request_ = nullptr;
            }
        }
        if (pending_request != nullptr) WinHttpCloseHandle(pending_request);
        cv_.notify_all();
    }

    EventQueue& channel() { return channel_; }

private:
    // The reader asks this after a blocking call fails, so a failure caused by a stop is not
    // reported as an error.
    bool stopping() {
        std::lock_guard lock(mutex_);
        return stopping_;
    }

    // The Error event is queued first, behind any messages. Then stopping_ lets the writer leave
    // its wait, and closing the handles makes any pending send or receive return.
    void fail(std::string text) {
        channel_.push(WsEvent{WsEvent::Kind::Error, std::move(text)});
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        cv_.notify_all();
        close_handles();
    }

    // Each handle is swapped out under the lock and closed outside it. A later call, whether from
    // the other thread or the destructor, finds nulls, so each handle is closed once. Children
    // close before their parents: socket, request, connect, session.
    void close_handles() {
        HINTERNET handles[4];
        {
            std::lock_guard lock(mutex_);
            handles[0] = std::exchange(socket_, nullptr);
            handles[1] = std::exchange(request_, nullptr);
            handles[2] = std::exchange(connect_, nullptr);
            handles[3] = std::exchange(session_, nullptr);
        }
        for (HINTERNET h : handles) {
            if (h != nullptr) WinHttpCloseHandle(h);
        }
    }

    // True once upgraded; false when stopped or after reporting why.
    bool open_socket() {
        const std::wstring agent = L"Orlune/" + widen(ORLUNE_CLIENT_VERSION);
        HINTERNET session = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                        WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
        if (session == nullptr) {
            // Before Windows 8.1 only the configured proxy is known.
            session = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                  WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
        }
        if (session == nullptr) {
            fail(win_error("WinHttpOpen", GetLastError()));
            return false;
        }
        // The lifecycle gives up on a silent opening long before these; an
        // open connection may stay quiet for as long as the game does.
        WinHttpSetTimeouts(session, 0, 30000, 30000, 0);

        const INTERNET_PORT port = static_cast<INTERNET_PORT>(std::stoi(url_.port));
        HINTERNET connect = WinHttpConnect(session, widen(url_.host).c_str(), port, 0);
        // The session is not in session_ yet, so it is closed here. The error code is read before
        // that, since closing a handle may overwrite the last error.
        if (connect == nullptr) {
            const DWORD err = GetLastError();
            WinHttpCloseHandle(session);
            fail(win_error("WinHttpConnect", err));
            return false;
        }
        HINTERNET request = WinHttpOpenRequest(connect, L"GET", widen(url_.target).c_str(), nullptr,
                                               WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                               url_.secure ? WINHTTP_FLAG_SECURE : 0);
        {
            // Stored even when `request` is null, so close_handles owns all of them from here. A
            // stop() racing this point sees request_ and closes it. If the stop came first,
            // run_reader's close_handles releases everything.
            std::lock_guard lock(mutex_);
            session_ = session;
            connect_ = connect;
            request_ = request;
            if (stopping_) return false;
        }
        // Checked only after the handles are stored, so fail's close_handles also releases the
        // session and the connection.
        if (request == nullptr) {
            fail(win_error("WinHttpOpenRequest", GetLastError()));
            return false;
        }
        // Has to be set before the request is sent for WinHTTP to make it an upgrade request.
        if (!WinHttpSetOption(request, WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET, nullptr, 0)) {
            fail(win_error("WinHttpSetOption", GetLastError()));
            return false;
        }
        // When stop() closed the request during this call, the call fails, and stopping() keeps
        // that from being reported.
        if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
            if (!stopping()) fail(win_error("WinHttpSendRequest", GetLastError()));
            return false;
        }
        if (!WinHttpReceiveResponse(request, nullptr)) {
            if (!stopping()) fail(win_error("WinHttpReceiveResponse", GetLastError()));
            return false;
        }
        // The query's result is not checked: if it fails, status stays 0 and the report below
        // reads "réponse HTTP 0".
        DWORD status = 0;
        DWORD size = sizeof(status);
        WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
        if (status != 101) {
            fail("réponse HTTP " + std::to_string(status) + " au lieu de 101");
            return false;
        }
        // Turns the upgraded request into the WebSocket handle; the request handle is no longer
        // needed afterwards.
        HINTERNET socket = WinHttpWebSocketCompleteUpgrade(request, 0);
        if (socket == nullptr) {
            if (!stopping()) fail(win_error("WinHttpWebSocketCompleteUpgrade", GetLastError()));
            return false;
        }
        HINTERNET done_request = nullptr;
        {
            // socket_ is set and request_ taken in one step: from now on stop() sees socket_ and
            // leaves closing to the writer. socket_ is stored even when stopping, so close_handles
            // closes it.
            std::lock_guard lock(mutex_);
            socket_ = socket;
            done_request = std::exchange(request_, nullptr);
            if (stopping_) return false;
        }
        if (done_request != nullptr) WinHttpCloseHandle(done_request);
        return true;
    }

    // The writer thread starts only after a successful upgrade, so it always finds socket_ set.
    // Opened is queued before any message can be.
    void run_reader() {
        if (!open_socket()) {
            close_handles();
            return;
        }
        channel_.push(WsEvent{WsEvent::Kind::Opened, {}});
        std::thread([self = shared_from_this()] {
            ConnectionThreadMark mark;
            self->run_writer();
        }).detach();

        HINTERNET socket;
        {
            std::lock_guard lock(mutex_);
            socket = socket_;
        }
        // 64 KiB per receive. `message` collects the fragments of one message across iterations.
        std::vector<char> chunk(64 * 1024);
        std::string message;
        for (;;) {
            DWORD got = 0;
            WINHTTP_WEB_SOCKET_BUFFER_TYPE type{};
            const DWORD err = WinHttpWebSocketReceive(socket, chunk.data(), static_cast<DWORD>(chunk.size()),
                                                      &got, &type);
            // Checked before `err`: a receive ended by a stop, when its handle was closed, ends
            // quietly.
            if (stopping()) break;
            if (err != NO_ERROR) {
                fail(win_error("WinHttpWebSocketReceive", err));
                return;
            }
            // Closed is queued, stopping_ set and the writer woken before the answer and the
            // handle closing.
            if (type == WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE) {
                channel_.push(WsEvent{WsEvent::Kind::Closed, {}});
                {
                    std::lock_guard lock(mutex_);
                    stopping_ = true;
                }
                cv_.notify_all();
                // Answers the server's close frame.
                WinHttpWebSocketClose(socket, WINHTTP_WEB_SOCKET_SUCCESS_CLOSE_STATUS, nullptr, 0);
                close_handles();
                break;
            }
            // Checked before appending, so `message` never exceeds the limit. With the default 64
            // MiB, a message already at 64 MiB minus 1 KiB fails on the next 64 KiB chunk.
            if (message.size() + got > options_.max_message_size) {
                fail("message de plus de " + std::to_string(options_.max_message_size) + " octets");
                return;
            }
            message.append(chunk.data(), got);
            // The two message types end a message; the fragment types only add to it.
            const bool whole = type == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE ||
                               type == WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE;
            // Fragments keep accumulating until their message is complete.
            if (!whole) continue;
            const auto kind = type == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE ? WsEvent::Kind::Text
                                                                                 : WsEvent::Kind::Binary;
            // std::exchange leaves `message` empty for the next one.
            channel_.push(WsEvent{kind, std::exchange(message, {})});
            // A full queue holds the reading back until the GUI catches up;
            // closing the ends lets the reader go.
            if (!channel_.wait_for_room()) break;
        }
        // Wakes the writer on the way out of the loop.
        cv_.notify_all();
    }

    void run_writer() {
        HINTERNET socket;
        {
            std::lock_guard lock(mutex_);
            socket = socket_;
        }
        for (;;) {
            std::string text;
            {
                std::unique_lock lock(mutex_);
                // stopping_ wins over a non-empty outbox: texts still queued when the link stops
                // are never sent.
                cv_.wait(lock, [&] { return stopping_ || !outbox_.empty(); });
                if (stopping_) break;
                text = std::move(outbox_.front());
                outbox_.pop_front();
            }
            // Each queued string goes out as one whole UTF-8 message. An empty text is sent as a
            // null pointer with length 0.
            const DWORD err = WinHttpWebSocketSend(socket, WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE,
                                                   text.empty() ? nullptr : text.data(),
                                                   static_cast<DWORD>(text.size()));
            // A failed send leaves the verdict to the reader: the server may
            // have closed normally just before, and its close frame waits to
            // be read; a broken connection fails the reader's receive too.
            if (err != NO_ERROR) return;
        }
        // Polite close frame without waiting for the answer, then closing the
        // handles ends the reader's pending receive.
        WinHttpWebSocketShutdown(socket, WINHTTP_WEB_SOCKET_SUCCESS_CLOSE_STATUS, nullptr, 0);
        // Closing the handles also ends the reader's pending receive.
        close_handles();
    }

    WsUrl url_;
    WsOptions options_;
    EventQueue channel_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::string> outbox_;
    // Guarded by mutex_, like the outbox and the handles. It is set by stop, fail and a close from
    // the server, and never cleared.
    bool stopping_ = false;
    HINTERNET session_ = nullptr;
    HINTERNET connect_ = nullptr;
    HINTERNET request_ = nullptr;
    // Each handle is null before it is opened and after it is closed or handed over.
    HINTERNET socket_ = nullptr;
};

// Shared by both ends; the last one to go stops the link.
class Owner {
public:
    explicit Owner(std::shared_ptr<Link> link) : link_(std::move(link)) {}
    // Runs when both the sender and the receiver have dropped their shared_ptr, so stop() is
    // called once per link. The Link itself may live on in its threads.
    ~Owner() { link_->stop(); }
    Link& link() { return *link_; }

private:
    std::shared_ptr<Link> link_;
};

class WinHttpSender : public WsSender {
public:
    explicit WinHttpSender(std::shared_ptr<Owner> owner) : owner_(std::move(owner)) {}
    void send_text(std::string text) override { owner_->link().send(std::move(text)); }

private:
    std::shared_ptr<Owner> owner_;
};

class WinHttpReceiver : public WsReceiver {
public:
    explicit WinHttpReceiver(std::shared_ptr<Owner> owner) : owner_(std::move(owner)) {}
    void drain(std::vector<WsEvent>& out) override { owner_->link().channel().drain(out); }
    void drain_up_to(std::vector<WsEvent>& out, std::size_t max_bytes) override {
        owner_->link().channel().drain(out, max_bytes);
    }
    // True once the event queue reports that it has finished.
    bool end_waiting() override { return owner_->link().channel().finished(); }

private:
    std::shared_ptr<Owner> owner_;
};

class WinHttpWsClient : public WsClient {
public:
    Result<WsConnection> open(const std::string& url, const WsOptions& options,
                              std::function<void()> wake) override {
        // A malformed URL fails here, before any thread starts.
        auto parsed = parse_ws_url(url);
        if (!parsed) return Result<WsConnection>::fail(parsed.error());
        auto link = std::make_shared<Link>(std::move(*parsed), options, std::move(wake));
        // Started before Owner is made; the reader thread holds its own reference, so the order
        // does not matter for lifetime.
        link->start();
        auto owner = std::make_shared<Owner>(std::move(link));
        return Result<WsConnection>::ok(
            WsConnection{std::make_shared<WinHttpSender>(owner), std::make_shared<WinHttpReceiver>(owner)});
    }
};

}  // namespace

std::shared_ptr<WsClient> make_platform_ws_client() {
    return std::make_shared<WinHttpWsClient>();
}

}  // namespace orlune::session
