#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "speech/native_speech.h"
#include "stand_ins.h"

namespace orlune::testing {
namespace {

using Kind = session::WsEvent::Kind;

// A connection's queue as the GUI finds it behind a backlog: a few events at
// each drain, and whether its end waits further back.
class TrickleReceiver : public session::WsReceiver {
public:
    explicit TrickleReceiver(std::vector<session::WsEvent> events) : events_(std::move(events)) {}
    void drain(std::vector<session::WsEvent>& out) override {
        const std::size_t n = std::min<std::size_t>(3, events_.size());
        for (std::size_t i = 0; i < n; ++i) out.push_back(std::move(events_[i]));
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(n));
    }
    bool end_waiting() override {
        return std::any_of(events_.begin(), events_.end(), [](const session::WsEvent& e) {
            return e.kind == Kind::Closed || e.kind == Kind::Error;
        });
    }

private:
    std::vector<session::WsEvent> events_;
};

// A connection's queue that gives the window the share it asks for, and
// tells the most of the backlog the window held at once: taken from the
// queue and not handled yet.
class ShareReceiver : public session::WsReceiver {
public:
    ShareReceiver(std::vector<session::WsEvent> events, const ClientApp& app, std::size_t text_bytes)
        : events_(std::move(events)), app_(app), text_bytes_(text_bytes), handled_before_(app.texts_received) {}
    void drain(std::vector<session::WsEvent>& out) override { drain_up_to(out, SIZE_MAX); }
    void drain_up_to(std::vector<session::WsEvent>& out, std::size_t max_bytes) override {
        std::size_t moved = 0;
        while (next_ < events_.size() && moved < max_bytes) {
            moved += events_[next_].data.size();
            out.push_back(std::move(events_[next_++]));
        }
        given_ += moved;
        held_ = std::max(held_, given_ - (app_.texts_received - handled_before_) * text_bytes_);
    }
    bool end_waiting() override {
        return std::any_of(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(),
                           [](const session::WsEvent& e) { return e.kind == Kind::Closed; });
    }
    std::size_t held() const { return held_; }

private:
    std::vector<session::WsEvent> events_;
    std::size_t next_ = 0;
    const ClientApp& app_;
    std::size_t text_bytes_;
    std::uint64_t handled_before_;
    std::size_t given_ = 0;
    std::size_t held_ = 0;
};

// Each text by its start and its size: the texts are megabytes long.
std::vector<std::string> marks(std::vector<std::string>::const_iterator from, std::vector<std::string>::const_iterator to) {
    std::vector<std::string> out;
    for (auto it = from; it != to; ++it) out.push_back(it->substr(0, 9) + " (" + std::to_string(it->size()) + ")");
    return out;
}

std::string map_of(int rooms) {
    std::string json = R"(&CMD{"op":"map","rooms":[)";
    for (int i = 0; i < rooms; ++i) json += (i ? "," : "") + std::string("[") + std::to_string(i) + ",0,0,1,0,0]";
    return json + "]}";
}

// The server drops while a backlog of large texts and maps waits: the client
// sees the end in the frame that finds it, rather than after a frame's worth
// of messages at a time (the maps' scenes built in between), and loses none
// of the texts.
TEST(CloseBehindBacklog, IsSeenInTheFirstFrameWithEveryTextKept) {
    struct Case {
        const char* name;
        bool whole_queue;  // all of it drained at once, or a few at a time
        Kind end;
    };
    for (const Case c : {Case{"drained at once, closed", true, Kind::Closed},
                         Case{"a few at a time, closed", false, Kind::Closed},
                         Case{"a few at a time, error", false, Kind::Error}}) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.online();
        std::vector<session::WsEvent> backlog;
        std::vector<std::string> texts;
        for (int i = 0; i < 12; ++i) {
            // 12 MiB of text: three frames' worth at the least.
            std::string t = "texte " + std::to_string(i) + " ";
            t.resize(1 << 20, '.');
            texts.push_back(t);
            backlog.push_back({Kind::Text, t});
            if (i % 3 == 0) backlog.push_back({Kind::Text, map_of(20000)});
        }
        backlog.push_back({c.end, "coupure"});
        // The frame that greets the server has drained what was there: the
        // backlog arrives after it.
        if (c.whole_queue) {
            for (auto& e : backlog) rig.ws->last().incoming.push_back(std::move(e));
        } else {
            rig.app->connection->receiver = std::make_shared<TrickleReceiver>(std::move(backlog));
        }
        const std::size_t review_before = rig.app->review_lines.size();
        rig.frame(1.0);

        EXPECT_NE(rig.app->conn_state, ConnState::Online);
        EXPECT_TRUE(rig.ws->links.front()->dropped);
        EXPECT_EQ(rig.app->revisions, 0u) << "a map the end wipes was read";
        EXPECT_EQ(marks(rig.app->review_lines.begin() + static_cast<std::ptrdiff_t>(review_before),
                        rig.app->review_lines.end()),
                  marks(texts.begin(), texts.end()));
    }
}

// Without an end behind it, the same backlog still goes a frame's worth at
// a time, and its maps are read.
TEST(CloseBehindBacklog, ABacklogThatGoesOnIsSharedBetweenFrames) {
    Rig rig;
    rig.online();
    for (int i = 0; i < 12; ++i) {
        rig.ws->deliver(Kind::Text, std::string(1 << 20, 'a'));
        if (i % 3 == 0) rig.ws->deliver(Kind::Text, map_of(100));
    }
    rig.frame(1.0);
    EXPECT_EQ(rig.app->conn_state, ConnState::Online);
    EXPECT_GT(rig.app->speech_queue.size(), 0u);
    EXPECT_LT(rig.app->speech_queue.size(), 12u);
    int frames = 1;
    for (double now = 1.0; rig.app->texts_received < 16; ++frames) rig.frame(now += 0.01);
    EXPECT_GT(frames, 2);
    EXPECT_EQ(rig.app->revisions, 4u);
}

}  // namespace
}  // namespace orlune::testing

namespace orlune::testing {
namespace {

// A flood leaves 40 MiB of short texts waiting. The window takes them from
// the connection's bounded queue a share at a time, never the whole backlog
// beside a queue that refills; behind a close it goes on without a frame's
// time bound but still in shares, since what a frame speaks is published
// whole in that frame. Every text is spoken once, in order.
TEST(CloseBehindBacklog, AFloodIsTakenAndSpokenAShareAtATime) {
    constexpr std::size_t kText = 4096;
    constexpr std::size_t kTexts = 10240;  // 40 MiB
    struct Case {
        const char* name;
        bool closed;
    };
    for (const Case c : {Case{"going on", false}, Case{"behind a close", true}}) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.online();
        rig.app->in_game = true;
        rig.app->make_native_speech();
        std::vector<session::WsEvent> backlog;
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < kTexts; ++i) {
            std::string t = "texte " + std::to_string(i) + " ";
            t.resize(kText, '.');
            texts.push_back(t);
            backlog.push_back({Kind::Text, std::move(t)});
        }
        if (c.closed) backlog.push_back({Kind::Closed, {}});
        auto receiver = std::make_shared<ShareReceiver>(std::move(backlog), *rig.app, kText);
        rig.app->connection->receiver = receiver;

        std::vector<std::string> heard;
        std::uint64_t most_in_a_frame = 0;
        const char* last_slots[2] = {nullptr, nullptr};
        int frames = 0;
        for (double now = 1.0; rig.app->texts_received < kTexts && frames < 100000; now += 0.01, ++frames) {
            const std::uint64_t before = rig.app->texts_received;
            rig.frame(now);
            most_in_a_frame = std::max(most_in_a_frame, rig.app->texts_received - before);
            rig.app->focus_watch->begin_frame(true);
            rig.app->speak_pending();
            // The frame's batch is in the polite slot that changed.
            const auto& live = rig.app->native_speech->live_texts();
            for (int slot = 0; slot < 2; ++slot) {
                if (!live[slot].empty() && live[slot].data() != last_slots[slot]) {
                    for (std::string_view line : split_lines(live[slot])) heard.emplace_back(line);
                }
                last_slots[slot] = live[slot].empty() ? nullptr : live[slot].data();
            }
        }
        EXPECT_LE(receiver->held(), 5u << 20) << "of the backlog in the window's hands at once";
        EXPECT_LE(most_in_a_frame * kText, 17u << 20) << "spoken in one frame";
        EXPECT_TRUE(heard == texts) << heard.size() << " texts heard of " << texts.size();
        if (c.closed) {
            EXPECT_NE(rig.app->conn_state, ConnState::Online);
            EXPECT_LE(frames, 3) << "frames before the close is seen";
        }
    }
}

}  // namespace
}  // namespace orlune::testing
