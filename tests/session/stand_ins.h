#pragma once
// Recording stand-ins for the WebSocket client, the window and the sound
// player, so the lifecycle runs without a network or a window.
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "app/client_app.h"
#include "app/shell/window_shell.h"
#include "session/ws_client.h"
#include "sound/sound_player.h"

namespace orlune::testing {

// State of one opened connection, shared by its sender, its receiver and the test; `dropped` turns
// true once the app destroys its sending half.
struct FakeLink {
    std::vector<std::string> sent;
    std::vector<session::WsEvent> incoming;
    bool dropped = false;
};

class FakeSender : public session::WsSender {
public:
    explicit FakeSender(std::shared_ptr<FakeLink> link) : link_(std::move(link)) {}
    ~FakeSender() override { link_->dropped = true; }
    void send_text(std::string text) override { link_->sent.push_back(std::move(text)); }

private:
    std::shared_ptr<FakeLink> link_;
};

class FakeReceiver : public session::WsReceiver {
public:
    explicit FakeReceiver(std::shared_ptr<FakeLink> link) : link_(std::move(link)) {}
    // Moves every queued event out and empties the queue, so each event is seen once; events
    // delivered later wait for the next drain.
    void drain(std::vector<session::WsEvent>& out) override {
        for (auto& e : link_->incoming) out.push_back(std::move(e));
        link_->incoming.clear();
    }

private:
    std::shared_ptr<FakeLink> link_;
};

// Every open succeeds unless `fail_with` is set; each gets its own link.
class FakeWsClient : public session::WsClient {
public:
    Result<session::WsConnection> open(const std::string& url, const session::WsOptions& options,
                                       std::function<void()> wake) override {
        // Every call is recorded before the failure check, so a refused open still counts as an
        // attempt in `urls`; `wake` keeps only the latest callback.
        urls.push_back(url);
        max_sizes.push_back(options.max_message_size);
        this->options.push_back(options);
        this->wake = std::move(wake);
        if (fail_with) return Result<session::WsConnection>::fail(*fail_with);
        // A refused open adds no link, so `last()` keeps pointing at the previous successful one.
        links.push_back(std::make_shared<FakeLink>());
        return Result<session::WsConnection>::ok(
            {std::make_shared<FakeSender>(links.back()), std::make_shared<FakeReceiver>(links.back())});
    }

    // Needs at least one successful open, since it reads `links.back()`.
    FakeLink& last() { return *links.back(); }
    void deliver(session::WsEvent::Kind kind, std::string data = {}) {
        last().incoming.push_back({kind, std::move(data)});
    }

    std::vector<std::string> urls;
    std::vector<std::size_t> max_sizes;
    std::vector<session::WsOptions> options;
    std::vector<std::shared_ptr<FakeLink>> links;
    std::optional<std::string> fail_with;
    std::function<void()> wake;
};

class FakeShell : public WindowShell {
public:
    void request_repaint() override { ++repaints; }
    void request_repaint_after(double seconds) override { delays.push_back(seconds); }
    void set_title(const std::string& title) override { titles.push_back(title); }
    void apply_visuals(Color background, Color) override { visuals.push_back(background); }

    int repaints = 0;
    std::vector<double> delays;
    std::vector<std::string> titles;
    std::vector<Color> visuals;
};

// Captures the diagnostic log for the life of the object.
class LogCapture {
public:
    // The previous default logger is kept so the destructor can put it back.
    LogCapture() : previous_(spdlog::default_logger()) {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_);
        // "\n" on every platform (Windows would end lines with "\r\n").
        sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("%l %v", spdlog::pattern_time_type::local, "\n"));
        auto logger = std::make_shared<spdlog::logger>("capture", sink);
        // Trace level, so every message, whatever its level, reaches the stream.
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(previous_); }
    std::string text() const { return stream_.str(); }

private:
    std::shared_ptr<spdlog::logger> previous_;
    std::ostringstream stream_;
};

struct Rig {
    std::shared_ptr<FakeWsClient> ws = std::make_shared<FakeWsClient>();
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    std::unique_ptr<ClientApp> app;

    // No speech platform is given, and the UTC offset is one hour.
    Rig() {
        Platform p;
        p.ws = ws;
        p.shell = shell;
        p.local_sound_names = [] { return std::vector<std::string>{}; };
        p.utc_offset_seconds = [] { return 3600L; };
        app = std::make_unique<ClientApp>(std::move(p));
        app->server_url = "ws://127.0.0.1:1/ws";
    }

    // The network part of one frame.
    void frame(double now) {
        // The three network steps run in this order on each frame.
        app->drain_network(now);
        app->post_open_reports();
        app->connection_timers(now);
    }

    // Connected and greeted at time `now`.
    void online(double now = 0.0) {
        // The first frame gives `deliver` a link to write to, and the second drains the queued
        // `Opened`.
        frame(now);
        ws->deliver(session::WsEvent::Kind::Opened);
        frame(now);
    }

    // Only the newest connection's sent texts.
    std::vector<std::string>& sent() { return ws->last().sent; }
};

}  // namespace orlune::testing
