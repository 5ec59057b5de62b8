// The WinHTTP client against the loopback server of ws_test_server.py, which
// passes its address in ORLUNE_TEST_WS_URL.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "protocol/zstd_batch.h"
#include "session/ws_client.h"

namespace orlune::session {
namespace {

using Kind = WsEvent::Kind;
using namespace std::chrono_literals;

// Yields an empty string when the variable is unset, which is what makes SetUp skip every test.
std::string server_url() {
    const char* url = std::getenv("ORLUNE_TEST_WS_URL");
    return url != nullptr ? url : "";
}

// Collects events as the GUI would: every wake-up drains the receiver, and a
// wake-up that finds nothing means the event was queued too late.
class Harness {
public:
    explicit Harness(const std::string& url, WsOptions options = {}) {
        // The wake callback can run on another thread before open() returns; until connection_ is
        // assigned it only counts the wake-up and leaves the events queued.
        auto opened = make_platform_ws_client()->open(url, options, [this] { on_wake(); });
        if (!opened) {
            open_error = opened.error();
            return;
        }
        std::lock_guard lock(mutex_);
        connection_ = *opened;
        // Drains, under the same lock, whatever was queued while connection_ was still empty, so
        // those events are not lost and their wake-ups are not counted as empty.
        connection_->receiver->drain(events_);
    }

    ~Harness() { drop(); }

    void send(const std::string& text) { connection_->sender->send_text(text); }

    // Waits until `count` events arrived; returns them all.
    std::vector<WsEvent> wait_for(std::size_t count, std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(mutex_);
        // On timeout it returns what arrived so far, possibly fewer than `count`, and the callers'
        // kind checks then fail. A limit of 0ms only reads the current list.
        cv_.wait_for(lock, limit, [&] { return events_.size() >= count; });
        return events_;
    }

    // Outside the lock: a wake-up in flight may be waiting for it.
    void drop() {
        std::optional<WsConnection> gone;
        {
            std::lock_guard lock(mutex_);
            // The connection is destroyed when `gone` leaves scope, after the lock is released.
            gone.swap(connection_);
        }
    }

    int wakes() {
        std::lock_guard lock(mutex_);
        return wakes_;
    }
    int empty_wakes() {
        std::lock_guard lock(mutex_);
        return empty_wakes_;
    }

    std::optional<std::string> open_error;

private:
    void on_wake() {
        std::lock_guard lock(mutex_);
        ++wakes_;
        if (!connection_) return;  // open() has not returned yet; drained there
        const std::size_t before = events_.size();
        connection_->receiver->drain(events_);
        // A wake-up that drained nothing means the wake was signalled before its event was queued.
        if (events_.size() == before) ++empty_wakes_;
        cv_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::optional<WsConnection> connection_;
    std::vector<WsEvent> events_;
    int wakes_ = 0;
    int empty_wakes_ = 0;
};

// Keeps only each event's kind, so a whole sequence can be compared in one assertion.
std::vector<Kind> kinds(const std::vector<WsEvent>& events) {
    std::vector<Kind> out;
    for (const auto& e : events) out.push_back(e.kind);
    return out;
}

class WinHttpWsClient : public ::testing::Test {
protected:
    void SetUp() override {
        if (server_url().empty()) GTEST_SKIP() << "needs ORLUNE_TEST_WS_URL (ws_test_server.py)";
    }
};

TEST_F(WinHttpWsClient, GreetingQueuedBeforeOpeningThenCompressedBatch) {
    Harness h(server_url() + "/echo");
    ASSERT_FALSE(h.open_error) << *h.open_error;
    // Sent before the opening completes: kept and sent once open.
    h.send("&REQ{\"op\":\"hello\"}");
    // The test expects the echo server to answer this with one binary zstd batch of three
    // messages.
    h.send("lot");
    const auto events = h.wait_for(3);
    ASSERT_EQ(kinds(events), (std::vector{Kind::Opened, Kind::Text, Kind::Binary}));
    // The literal is split so that the following 'c' is not read as part of the hex escape.
    EXPECT_EQ(events[1].data, "\xC3\xA9" "cho : &REQ{\"op\":\"hello\"}");

    const auto& bytes = events[2].data;
    auto batch = proto::decode_zstd_batch(
        std::span(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(batch) << batch.error();
    EXPECT_EQ(*batch, (std::vector<std::string>{"un", "deux \xC3\xA9", "&CMD{\"op\":\"trois\"}"}));
    // Zero means every wake-up in this test found at least one new event.
    EXPECT_EQ(h.empty_wakes(), 0);
}

TEST_F(WinHttpWsClient, MessageLargerThanOneReadArrivesWhole) {
    Harness h(server_url() + "/echo");
    h.send("gros");
    const auto events = h.wait_for(2);
    ASSERT_EQ(kinds(events), (std::vector{Kind::Opened, Kind::Binary}));
    const std::string& data = events[1].data;
    // This size is above what one read returns, so the client must join the fragments into one
    // message.
    ASSERT_EQ(data.size(), 300000u);
    bool pattern = true;
    for (std::size_t i = 0; i < data.size() && pattern; ++i) {
        // Byte i must equal i mod 251; for example, byte 251 is 0 and byte 252 is 1. The loop
        // stops at the first mismatch.
        pattern = static_cast<unsigned char>(data[i]) == i % 251;
    }
    EXPECT_TRUE(pattern);
}

TEST_F(WinHttpWsClient, MessageOverTheCapIsAnErrorAndNothingFollows) {
    // The cap is below the 300000-byte reply to "gros", so that reply must become an Error event.
    Harness h(server_url() + "/echo", WsOptions{.max_message_size = 100000});
    h.send("gros");
    h.send("encore");
    auto events = h.wait_for(2);
    ASSERT_EQ(kinds(events), (std::vector{Kind::Opened, Kind::Error}));
    std::this_thread::sleep_for(300ms);
    // After the pause, still exactly two events: the reply to "encore" never surfaced after the
    // error.
    EXPECT_EQ(h.wait_for(3, 0ms).size(), 2u);
}

TEST_F(WinHttpWsClient, ServerCloseIsTheLastEvent) {
    Harness h(server_url() + "/echo");
    h.send("ferme");
    // Sent after the request that makes the server close, so any answer to it would break the
    // "last event" rule.
    h.send("trop tard");
    const auto events = h.wait_for(2);
    ASSERT_EQ(kinds(events), (std::vector{Kind::Opened, Kind::Closed})) << events.back().data;
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(h.wait_for(3, 0ms).size(), 2u);
}

TEST_F(WinHttpWsClient, FailuresToOpenAreErrorEvents) {
    struct Case {
        std::string url;
        std::string in_error;
    };
    const std::vector<Case> cases = {
        {server_url() + "/refuse", "403"},
        // Port 9 on loopback: nothing listens, the connection is refused.
        {"ws://127.0.0.1:9/ws", "WinHttp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Harness h(c.url);
        // The address is well formed, so open() succeeds and the failure can only arrive later as
        // an event.
        ASSERT_FALSE(h.open_error);
        const auto events = h.wait_for(1, 30s);
        ASSERT_EQ(kinds(events), (std::vector{Kind::Error}));
        // The error text must name the cause: the HTTP status for a refused upgrade, or the
        // WinHttp failure for a refused connection.
        EXPECT_NE(events[0].data.find(c.in_error), std::string::npos) << events[0].data;
    }
}

TEST_F(WinHttpWsClient, AddressWithoutWebSocketSchemeIsRefusedAtOnce) {
    // A non-WebSocket scheme fails inside open() itself, with no event queued.
    Harness h("http://127.0.0.1/ws");
    EXPECT_TRUE(h.open_error);
}

TEST_F(WinHttpWsClient, DroppingTheEndsClosesNormallyAndStopsWakeUps) {
    {
        Harness h(server_url() + "/echo");
        h.send("bonjour");
        ASSERT_EQ(kinds(h.wait_for(2)), (std::vector{Kind::Opened, Kind::Text}));
        h.drop();
        const int wakes = h.wakes();
        std::this_thread::sleep_for(500ms);
        // After the drop, no further wake-ups may arrive, even from reads that were in flight.
        EXPECT_EQ(h.wakes(), wakes);
    }
    // The server reports how the previous connection ended.
    std::string last;
    // The server may record the previous close after this probe connects, so it retries up to 20
    // times, 100ms apart. 1000 is the WebSocket normal-closure code.
    for (int attempt = 0; attempt < 20 && last != "1000"; ++attempt) {
        Harness probe(server_url() + "/etat");
        const auto events = probe.wait_for(2);
        ASSERT_EQ(kinds(events), (std::vector{Kind::Opened, Kind::Text}));
        last = events[1].data;
        if (last != "1000") std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(last, "1000");
}

}  // namespace
}  // namespace orlune::session
