#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
