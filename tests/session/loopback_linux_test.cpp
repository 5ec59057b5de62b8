// The real WebSocket client against loopback servers written in Python.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../fixtures/script_server.h"
#include "session/connection_threads.h"
#include "session/event_queue.h"
#include "stand_ins.h"

namespace orlune::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Kind = session::WsEvent::Kind;
using namespace std::chrono_literals;

// Runs a shell command with its output discarded and returns std::system's status, which the
// openssl calls below expect to be 0.
int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// A test CA, a certificate it signs for localhost, one it signs for another
// name, and a self-signed one for localhost.
void make_certificates(const fs::path& dir) {
    const std::string d = dir.string();
    // Each call makes a new P-256 key stored without a passphrase (-nodes).
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // A self-signed CA valid for two days.
    ASSERT_EQ(run("openssl req -x509" + key + " -keyout " + d + "/ca.key -out " + d +
                  "/ca.pem -days 2 -subj '/CN=Orlune Test CA'"),
              0);
    // "good" names localhost and 127.0.0.1. "wrongname" names only another host, so a client that
    // checks names must refuse it.
    for (auto [name, san] : {std::pair{"good", "DNS:localhost,IP:127.0.0.1"},
                             std::pair{"wrongname", "DNS:autre.exemple"}}) {
        const std::string base = d + "/" + name;
        ASSERT_EQ(run("openssl req" + key + " -keyout " + base + ".key -out " + base +
                      ".csr -subj /CN=" + name),
                  0);
        // The subjectAltName is written to a file because openssl x509 -req takes extensions from
        // -extfile.
        std::ofstream(base + ".ext") << "subjectAltName=" << san << "\n";
        ASSERT_EQ(run("openssl x509 -req -in " + base + ".csr -CA " + d + "/ca.pem -CAkey " + d +
                      "/ca.key -CAcreateserial -days 2 -out " + base + ".pem -extfile " + base +
                      ".ext"),
                  0);
    }
    // Self-signed for localhost with the right names, but not signed by the test CA.
    ASSERT_EQ(run("openssl req -x509" + key + " -keyout " + d + "/selfsigned.key -out " + d +
                  "/selfsigned.pem -days 2 -subj /CN=localhost -addext "
                  "subjectAltName=DNS:localhost,IP:127.0.0.1"),
              0);
}

// The whole suite shares one certificate directory and one script server. Each test gets its own
// ClientApp on the platform's WebSocket client.
class Loopback : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The directory is named by process id, so runs in separate processes use separate
        // directories.
        dir_ = fs::temp_directory_path() / ("orlune-session-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        make_certificates(dir_);
        std::vector<std::string> args;
        // Each --tls argument is name:cert:key for one of the three certificates.
        for (const char* name : {"good", "wrongname", "selfsigned"}) {
            const std::string base = (dir_ / name).string();
            args.push_back("--tls");
            args.push_back(std::string(name) + ":" + base + ".pem:" + base + ".key");
        }
        server_ = new ScriptServer(ORLUNE_PYTHON,
                                   std::string(ORLUNE_SOURCE_DIR) + "/tests/fixtures/ws_test_server.py",
                                   args);
        // SSL_CERT_FILE names the test CA as the trusted certificate file, so "good" can verify
        // while the others fail.
        setenv("SSL_CERT_FILE", (dir_ / "ca.pem").c_str(), 1);
    }

    static void TearDownTestSuite() {
        // The server is deleted before the certificates it serves are removed.
        delete server_;
        server_ = nullptr;
        unsetenv("SSL_CERT_FILE");
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during teardown.
        fs::remove_all(dir_, ec);
    }

    Loopback() {
        Platform p;
        p.ws = session::make_platform_ws_client();
        p.shell = shell;
        p.local_sound_names = [] { return std::vector<std::string>{}; };
        // A fixed zero offset keeps the clock report from depending on the machine.
        p.utc_offset_seconds = [] { return 0L; };
        app = std::make_unique<ClientApp>(std::move(p));
    }

    // Frames at frame time `now` until `done` holds or ten real seconds pass.
    template <class Pred>
    bool pump(double now, Pred done) {
        // The frame time stays at `now` for the whole pump, so retry and deadline timers do not
        // move while real time passes for the network.
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < limit) {
            frame(now);
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    void frame(double now) {
        // Arrivals are drained first, so an Opened seen in this call already leads to the opening
        // reports, and the timers see the state it left.
        app->drain_network(now);
        app->post_open_reports();
        app->connection_timers(now);
    }

    std::vector<std::string> journal_texts() const {
        std::vector<std::string> out;
        for (const auto& e : app->journal) out.push_back(std::get<TextEntry>(e).text);
        return out;
    }

    // Inline statics, so they need no definition outside the class.
    static inline ScriptServer* server_ = nullptr;
    static inline fs::path dir_;
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    std::unique_ptr<ClientApp> app;
};

TEST_F(Loopback, GreetingReachesTheServerInOrder) {
    app->server_url = server_->url("plain");
    app->recover_token = "jeton";
    // The server echoes each message prefixed with "reçu:", so the first three journal texts show
    // the order in which the client sent them.
    ASSERT_TRUE(pump(0.0, [&] { return app->journal.size() >= 3; }));
    const auto texts = journal_texts();
    EXPECT_THAT(texts[0], StartsWith("reçu:&REQ{\"op\":\"hello\""));
    EXPECT_EQ(texts[1], "reçu:&REQ{\"op\":\"recover\",\"token\":\"jeton\"}");
    EXPECT_EQ(texts[2], "reçu:&REQ{\"op\":\"voices\",\"voices\":[]}");
    EXPECT_EQ(app->conn_state, ConnState::Online);
    // The opening woke the window, and so did the answers to what it sent
    // then (together when they come in one read).
    EXPECT_GE(shell->repaints, 2);
}

TEST_F(Loopback, BadBatchIsDroppedAndTheConnectionKept) {
    LogCapture log;
    app->server_url = server_->url("plain", "/batch");
    // Expected: the three texts before the unreadable batch and the one after it, with the bad
    // batch logged and dropped and the client still Online.
    ASSERT_TRUE(pump(0.0, [&] { return app->journal.size() >= 4; }));
    EXPECT_THAT(journal_texts(), ElementsAre("un", "deux", "trois", "après"));
    EXPECT_EQ(app->conn_state, ConnState::Online);
    EXPECT_THAT(log.text(), HasSubstr("error trame zstd illisible : "));
}

TEST_F(Loopback, SilentServerIsGivenUpAndRetriedThenASuccessResetsTheWait) {
    app->server_url = server_->url("silent", "/");
    // A raw pointer to the platform's client, which Counting forwards to.
    auto* real = app->platform.ws.get();
    // Wraps the real client to count openings without changing them.
    struct Counting : session::WsClient {
        session::WsClient* inner;
        int opens = 0;
        Result<session::WsConnection> open(const std::string& url, const session::WsOptions& o,
                                           std::function<void()> wake) override {
            ++opens;
            return inner->open(url, o, std::move(wake));
        }
    };
    auto counting = std::make_shared<Counting>();
    counting->inner = real;
    // keep holds the real client's shared pointer, so replacing platform.ws does not destroy the
    // object that inner points to.
    auto keep = app->platform.ws;
    app->platform.ws = counting;

    std::vector<double> opens;
    // 741 frames at 0.1 s steps, from 0 to 74.0.
    for (int tick = 0; tick <= 740; ++tick) {
        const double now = tick / 10.0;
        // The attempt at 74 s, after a 15 s wait, goes to a server that answers.
        if (tick == 740) app->server_url = server_->url("plain");
        const int before = counting->opens;
        frame(now);
        if (counting->opens != before) opens.push_back(now);
    }
    // The same schedule as against a silent server in the lifecycle tests: 6 s per attempt, then
    // waits of 2, 4, 8, 15 and 15 s.
    EXPECT_THAT(opens, ElementsAre(0.0, 8.0, 18.0, 32.0, 53.0, 74.0));
    // The wait stays at the 15 s cap until an opening succeeds.
    EXPECT_EQ(app->retry_delay, 15.0);
    ASSERT_TRUE(pump(74.0, [&] { return app->conn_state == ConnState::Online; }));
    EXPECT_EQ(app->retry_delay, 2.0);
    // The server closes on this command. The drop handled at 75 gives a retry at 75 + 2 = 77.
    app->send_command("ferme", ScreenMode::Full);
    ASSERT_TRUE(pump(75.0, [&] { return app->conn_state == ConnState::Offline; }));
    EXPECT_EQ(app->retry_at, 77.0);
}

TEST_F(Loopback, RefusedThenClosedWaitsForTheButton) {
    app->server_url = server_->url("plain", "/refuse");
    // The server refuses and then closes, which leaves the client Offline with the notice kept.
    ASSERT_TRUE(pump(0.0, [&] { return app->conn_state == ConnState::Offline; }));
    EXPECT_EQ(app->refused_notice, "Serveur plein");
    // 30 s of frames bring no retry while the notice stands.
    for (int tick = 1; tick <= 300; ++tick) frame(tick / 10.0);
    EXPECT_EQ(app->conn_state, ConnState::Offline);
    EXPECT_FALSE(app->connection);

    // reconnect_now clears the notice at once. The server refuses again, so the notice comes back.
    app->reconnect_now(30.0);
    EXPECT_FALSE(app->refused_notice);
    ASSERT_TRUE(pump(30.0, [&] { return app->refused_notice.has_value(); }));
}

TEST_F(Loopback, SecureConnectionChecksTheCertificate) {
    struct Case {
        const char* server;
        const char* host;
        bool connects;
    };
    const Case cases[] = {
        {"tls-good", "localhost", true},
        {"tls-good", "127.0.0.1", true},
        {"tls-wrongname", "localhost", false},
        {"tls-selfsigned", "localhost", false},
    };
    for (const auto& c : cases) {
        // A new ClientApp on a copy of the same platform for each case, so that no state passes
        // between cases.
        app = std::make_unique<ClientApp>(app->platform);
        LogCapture log;
        app->server_url = server_->url(c.server, "/echo", c.host);
        // The pump waits until the client is no longer Connecting, whether it ended Online or
        // Offline.
        ASSERT_TRUE(pump(0.0, [&] { return app->conn_state != ConnState::Connecting; }))
            << c.server << " " << c.host;
        if (c.connects) {
            EXPECT_EQ(app->conn_state, ConnState::Online) << c.server << " " << c.host << log.text();
            ASSERT_TRUE(pump(0.0, [&] { return !app->journal.empty(); }));
            EXPECT_THAT(journal_texts()[0], StartsWith("reçu:&REQ{\"op\":\"hello\""));
        } else {
            EXPECT_EQ(app->conn_state, ConnState::Offline) << c.server;
            EXPECT_THAT(log.text(), HasSubstr("Retour à l'accueil (erreur socket : ")) << c.server;
            // The failure reaches the log as a socket error carrying the TLS library's
            // verification message.
            EXPECT_THAT(log.text(), HasSubstr("certificate verify failed")) << c.server;
        }
    }
}

TEST_F(Loopback, BrokenFramesGoOfflineWithoutCrashing) {
    // Two server scripts that break the connection. Each must end Offline and add nothing to the
    // journal.
    for (const char* name : {"cut", "reset"}) {
        app = std::make_unique<ClientApp>(app->platform);
        LogCapture log;
        app->server_url = server_->url(name, "/");
        ASSERT_TRUE(pump(0.0, [&] { return app->conn_state == ConnState::Offline; })) << name;
        EXPECT_THAT(log.text(), HasSubstr("Retour à l'accueil (erreur socket : ")) << name;
        EXPECT_TRUE(app->journal.empty());
    }
}

// The client on its own, without the lifecycle.
class Client : public Loopback {
protected:
    struct Opened {
        session::WsConnection connection;
        // The wake counter lives in a shared_ptr captured by the callback, so it outlives a copy
        // of Opened and whichever thread calls it.
        std::shared_ptr<std::atomic<int>> wakes = std::make_shared<std::atomic<int>>(0);
    };

    Opened open(const std::string& url, session::WsOptions options = {}) {
        Opened o;
        // Each open uses its own platform client, not the one in the app.
        auto opened = session::make_platform_ws_client()->open(url, options, [w = o.wakes] { ++*w; });
        EXPECT_TRUE(opened) << opened.error();
        o.connection = *opened;
        return o;
    }

    // Events until one of the final kinds, or ten seconds.
    std::vector<session::WsEvent> events_until_end(session::WsReceiver& receiver, std::size_t wanted = 0) {
        std::vector<session::WsEvent> events;
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < limit) {
            receiver.drain(events);
            // Stops at a final Error or Closed event, or, when wanted is non-zero, once that many
            // events are in hand.
            if (!events.empty() && (events.back().kind == Kind::Error ||
                                    events.back().kind == Kind::Closed ||
                                    (wanted && events.size() >= wanted))) {
                break;
            }
            std::this_thread::sleep_for(1ms);
        }
        return events;
    }

    static std::vector<Kind> kinds(const std::vector<session::WsEvent>& events) {
        std::vector<Kind> out;
        for (const auto& e : events) out.push_back(e.kind);
        return out;
    }
};

TEST_F(Client, EventsArriveInOrderAndWakeTheWindow) {
    auto o = open(server_->url("plain"));
    // Queued before the opening completes, sent after it.
    o.connection.sender->send_text("un");
    o.connection.sender->send_text("ferme");
    const auto events = events_until_end(*o.connection.receiver);
    EXPECT_THAT(kinds(events), ElementsAre(Kind::Opened, Kind::Text, Kind::Closed));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].data, "reçu:un");
    // Events that come before the window drains share its wake-up.
    EXPECT_GE(*o.wakes, 1);
    EXPECT_LE(*o.wakes, 3);
}

TEST_F(Client, LinesThatTrickleInWhileTheWindowIsDueGoOverTogetherAfterItsDrain) {
    // Each line comes in its own TCP segment. The first wakes the window;
    // those that follow before it drains wait in the socket, and come after
    // the drain as one group with one wake-up.
    const int count = 10;
    session::WsOptions options;
    // A long gather time, so the reader does not hand over more lines before the drain.
    options.longest_gather = 60s;  // the window here is slow on purpose
    auto o = open(server_->url("plain", "/goutte?n=" + std::to_string(count)), options);
    // Waits for the Opened event alone (wanted is 1).
    ASSERT_THAT(kinds(events_until_end(*o.connection.receiver, 1)), ElementsAre(Kind::Opened));
    const int before = *o.wakes;
    o.connection.sender->send_text("go");
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (*o.wakes == before && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    // Time for the server to send the others, and for a reader to take them.
    std::this_thread::sleep_for(500ms);
    // Only one wake-up for the first line, even though the others have reached the socket since.
    EXPECT_EQ(*o.wakes, before + 1);  // read first: the drain lets the reader go on
    std::vector<session::WsEvent> first;
    o.connection.receiver->drain(first);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].data, "g1");

    // After the drain the other nine arrive together, with one more wake-up between them all.
    const auto rest = events_until_end(*o.connection.receiver, count - 1);
    ASSERT_EQ(rest.size(), static_cast<std::size_t>(count - 1));
    for (int i = 0; i < count - 1; ++i) EXPECT_EQ(rest[i].data, "g" + std::to_string(i + 2)) << i;
    EXPECT_EQ(*o.wakes, before + 2);
}

TEST_F(Client, FramesWrittenInOnePieceArriveWholeAndInOrder) {
    // Plain frames are taken from the read-ahead buffer, the others by the
    // WebSocket library, with the opening's answer in the same write.
    auto o = open(server_->url("frames", "/mixed"));
    const auto events = events_until_end(*o.connection.receiver);
    // 2008 events: Opened, "un", the ping, "deux", the two-byte binary, 2000 numbered texts, the
    // 100000-byte text, "fin" and Closed, that is 1+1+1+1+1+2000+1+1+1.
    ASSERT_EQ(events.size(), 2008u);
    EXPECT_EQ(events[0].kind, Kind::Opened);
    EXPECT_EQ(events[1].data, "un");
    EXPECT_EQ(events[2].kind, Kind::Other);  // the ping
    EXPECT_EQ(events[2].data, "p");
    EXPECT_EQ(events[3].data, "deux");
    EXPECT_EQ(events[4].kind, Kind::Binary);
    EXPECT_EQ(events[4].data, std::string("\x00\x01", 2));
    for (int i = 0; i < 2000; ++i) {
        char text[8];
        // Texts n0000 to n1999, zero-padded to four digits.
        std::snprintf(text, sizeof text, "n%04d", i);
        ASSERT_EQ(events[5 + i].kind, Kind::Text) << i;
        ASSERT_EQ(events[5 + i].data, text) << i;
    }
    EXPECT_EQ(events[2005].data, std::string(100000, 'g'));
    EXPECT_EQ(events[2006].data, "fin");
    EXPECT_EQ(events[2007].kind, Kind::Closed) << events[2007].data;
}

TEST_F(Client, AFaultyFrameAmongPlainOnesEndsTheConnection) {
    // Two server paths with a faulty frame after the good text "a". Each must end in Error.
    for (const char* path : {"/bad-utf8", "/long-form"}) {
        auto o = open(server_->url("frames", path));
        const auto events = events_until_end(*o.connection.receiver);
        ASSERT_THAT(kinds(events), ElementsAre(Kind::Opened, Kind::Text, Kind::Error)) << path;
        EXPECT_EQ(events[1].data, "a") << path;
    }
}

TEST_F(Client, ReadLimitTurnsALargerFrameIntoAnError) {
    struct Case {
        std::size_t limit;
        std::size_t size;
        bool accepted;
    };
    const std::size_t mib64 = 64u * 1024u * 1024u;
    // A frame exactly at the limit passes. One byte over is an Error, both at 1024 and at 64 MiB.
    const Case cases[] = {
        {1024, 1024, true},
        {1024, 1025, false},
        {mib64, mib64 + 1, false},
    };
    for (const auto& c : cases) {
        // WsOptions{c.limit} sets the first field of the options to the limit.
        auto o = open(server_->url("plain", "/big?n=" + std::to_string(c.size)),
                      session::WsOptions{c.limit});
        const auto events = events_until_end(*o.connection.receiver, 2);
        ASSERT_EQ(events.size(), 2u) << c.size;
        EXPECT_EQ(events[0].kind, Kind::Opened);
        if (c.accepted) {
            EXPECT_EQ(events[1].kind, Kind::Binary);
            EXPECT_EQ(events[1].data.size(), c.size);
        } else {
            EXPECT_EQ(events[1].kind, Kind::Error) << c.size;
        }
    }
}

TEST_F(Client, UnreachableServerIsAnErrorEvent) {
    // Port 1 on loopback is expected to refuse, so the only event is Error.
    auto o = open("ws://127.0.0.1:1/");
    const auto events = events_until_end(*o.connection.receiver);
    EXPECT_THAT(kinds(events), ElementsAre(Kind::Error));
}

TEST_F(Client, AFullQueueHoldsTheReadingBackAndLosesNothing) {
    const std::size_t size = 64 * 1024;
    // 1600 messages of 64 KiB make 100 MiB.
    const int count = 1600;  // 100 MiB, beyond what the queue holds
    auto o = open(server_->url("plain", "/numbered?n=" + std::to_string(count) + "&size=" + std::to_string(size)));
    // The GUI looks away for a while: the connection stops reading.
    std::this_thread::sleep_for(3s);
    std::vector<session::WsEvent> events;
    o.connection.receiver->drain(events);
    std::size_t held = 0;
    for (const auto& e : events) held += e.data.size();
    // While nothing is drained, the held bytes stay at most kMaxPendingBytes plus one 64 KiB
    // message, yet above half of kMaxPendingBytes, so reading paused instead of stopping early.
    EXPECT_LE(held, session::kMaxPendingBytes + size);
    EXPECT_GT(held, session::kMaxPendingBytes / 2);

    // Then everything arrives, in order.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].kind, Kind::Opened);
    int next = 0;
    // Each message starts with its index as eight zero-padded digits, checked in order from the
    // index from.
    auto check = [&](std::vector<session::WsEvent>& batch, std::size_t from) {
        for (std::size_t i = from; i < batch.size(); ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "%08d", next);
            ASSERT_TRUE(batch[i].data.starts_with(number)) << next;
            ++next;
        }
        batch.clear();
    };
    // Index 0 is Opened, so the check starts at 1.
    check(events, 1);
    const auto limit = std::chrono::steady_clock::now() + 30s;
    // Up to 30 s to drain and check the rest.
    while (next < count && std::chrono::steady_clock::now() < limit) {
        o.connection.receiver->drain(events);
        check(events, 0);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(next, count);
}

TEST_F(Client, DroppingNeverWaitsForTheConnectionsThread) {
    for (const char* name : {"silent", "hangup"}) {
        auto o = open(server_->url(name, "/"));
        std::this_thread::sleep_for(200ms);  // the opening is under way, or has just failed
        const auto start = std::chrono::steady_clock::now();
        // Assigning an empty connection drops the old one. It must return within 100 ms whether
        // the opening is still pending or has just failed.
        o.connection = {};
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, 100ms) << name;
    }
    // The threads end on their own, without waiting out the opening's time-out.
    EXPECT_TRUE(session::wait_for_connection_threads(5s));
}

TEST_F(Client, DroppingAnOpenConnectionClosesItPolitely) {
    {
        auto o = open(server_->url("plain"));
        ASSERT_EQ(events_until_end(*o.connection.receiver, 1).size(), 1u);
        o.connection = {};  // must return promptly and leave nothing running
    }
    // The server tells the close code its last echo client sent.
    std::string last;
    // /etat answers with the close code the server last received. The probe is retried every 100
    // ms, up to 50 times, because the close may be recorded after a probe.
    for (int attempt = 0; attempt < 50 && last != "1000"; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(100ms);
        auto probe = open(server_->url("plain", "/etat"));
        const auto events = events_until_end(*probe.connection.receiver, 2);
        ASSERT_THAT(kinds(events), ElementsAre(Kind::Opened, Kind::Text));
        last = events[1].data;
    }
    // 1000 is the WebSocket close code for a normal closure.
    EXPECT_EQ(last, "1000");
}

}  // namespace
}  // namespace orlune::testing
