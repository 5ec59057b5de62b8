#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "session/event_queue.h"

namespace orlune::session {
namespace {

using namespace std::chrono_literals;
using Kind = WsEvent::Kind;

WsEvent text(std::size_t size, char fill) { return WsEvent{Kind::Text, std::string(size, fill)}; }

TEST(EventQueue, DrainTakesWhatWasAskedForInOrderAndKeepsTheRest) {
    int wakes = 0;
    EventQueue queue(1 << 20, [&] { ++wakes; });
    for (char c = 'a'; c <= 'j'; ++c) queue.push(text(1000, c));
    EXPECT_EQ(wakes, 1);  // the window is due to drain after the first

    std::vector<WsEvent> out;
    queue.drain(out, 2500);  // three events reach it
    ASSERT_EQ(out.size(), 3u);
    queue.drain(out, 1);  // at least one
    ASSERT_EQ(out.size(), 4u);
    queue.drain(out);
    ASSERT_EQ(out.size(), 10u);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].data[0], static_cast<char>('a' + i));
    EXPECT_EQ(queue.pending_bytes(), 0u);
}

TEST(EventQueue, APackGoesInWithOneWakeUpAndComesOutAsItsMessages) {
    int wakes = 0;
    EventQueue queue(1 << 20, [&] { ++wakes; });
    queue.push(text(3, 'a'));
    MessagePack pack;
    pack.add(Kind::Text, "bb");
    pack.add(Kind::Binary, std::string("\0c", 2));
    pack.add(Kind::Text, "");
    std::vector<WsEvent> first;
    queue.drain(first);
    queue.push_pack(pack);
    EXPECT_TRUE(pack.empty());
    EXPECT_EQ(wakes, 2);
    queue.push_pack(pack);  // an empty pack wakes nobody
    EXPECT_EQ(wakes, 2);
    queue.push(text(1, 'd'));
    EXPECT_EQ(queue.pending_bytes(), 2 + 2 + 0 + 1 + 4 * 64u);

    std::vector<WsEvent> out = std::move(first);
    queue.drain(out);
    ASSERT_EQ(out.size(), 5u);
    const std::vector<std::pair<Kind, std::string>> want = {
        {Kind::Text, "aaa"}, {Kind::Text, "bb"}, {Kind::Binary, std::string("\0c", 2)}, {Kind::Text, ""}, {Kind::Text, "d"}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(out[i].kind, want[i].first) << i;
        EXPECT_EQ(out[i].data, want[i].second) << i;
    }
    EXPECT_EQ(queue.pending_bytes(), 0u);

    // Nothing after the end.
    queue.push(WsEvent{Kind::Closed, {}});
    pack.add(Kind::Text, "e");
    queue.push_pack(pack);
    out.clear();
    queue.drain(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, Kind::Closed);
}

// A huge message read on its own reaches the window in the storage it was
// read into: at 60 MiB, one copy more is 60 MB more at the peak.
TEST(EventQueue, AMessageAloneInItsPackComesOutWithoutACopy) {
    EventQueue queue(1 << 30, [] {});
    MessagePack pack;
    pack.add(Kind::Text, std::string(8u << 20, 'm'));
    const char* read_into = pack.bytes.data();
    queue.push_pack(pack);
    std::vector<WsEvent> out;
    queue.drain(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, Kind::Text);
    EXPECT_EQ(out[0].data.size(), 8u << 20);
    EXPECT_EQ(static_cast<const void*>(out[0].data.data()), static_cast<const void*>(read_into));
}

TEST(EventQueue, OneWakeUpUntilTheWindowDrains) {
    // A window already due to drain is not woken again: the drain takes
    // everything queued meanwhile. The reader may gather while it waits.
    int wakes = 0;
    EventQueue queue(1 << 20, [&] { ++wakes; });
    EXPECT_FALSE(queue.awaiting_drain());
    std::vector<WsEvent> out;
    MessagePack pack;
    const struct Step {
        const char* what;
        std::function<void()> run;
        int wakes;
        bool awaiting;
    } steps[] = {
        {"first line", [&] { queue.push(text(5, 'a')); }, 1, true},
        {"more before the drain", [&] { queue.push(text(5, 'b')); }, 1, true},
        {"a pack before the drain", [&] { pack.add(Kind::Text, "c"); queue.push_pack(pack); }, 1, true},
        {"the drain", [&] { queue.drain(out); }, 1, false},
        {"an empty drain", [&] { queue.drain(out); }, 1, false},
        {"a pack after it", [&] { pack.add(Kind::Text, "d"); queue.push_pack(pack); }, 2, true},
        {"the end after it", [&] { queue.push(WsEvent{Kind::Closed, {}}); }, 2, true},
        {"the last drain", [&] { queue.drain(out); }, 2, false},
    };
    for (const auto& step : steps) {
        step.run();
        EXPECT_EQ(wakes, step.wakes) << step.what;
        EXPECT_EQ(queue.awaiting_drain(), step.awaiting) << step.what;
    }
    EXPECT_EQ(out.size(), 5u) << "nothing lost";
}

TEST(EventQueue, AGatheringReaderIsCalledBackOnceAfterTheDrainItWaitedFor) {
    // A reader may leave what comes next in the socket only while the window
    // is due to drain, and is let go by that drain: never kept waiting when
    // nothing is due, never twice, never once the ends are gone.
    int wakes = 0;
    EventQueue queue(1 << 20, [&] { ++wakes; });
    int called = 0;
    std::vector<WsEvent> out;
    // What the draining thread sees of the reader when the call comes:
    // the lines it queued before it began to gather.
    std::size_t drained_before_call = 0;
    auto gather = [&] { return queue.call_after_drain([&] { ++called; drained_before_call = out.size(); }); };
    const struct Step {
        const char* what;
        std::function<bool()> run;  // what a call_after_drain returned, if any
        bool kept;
        int called;
    } steps[] = {
        {"nothing queued: not due", gather, false, 0},
        {"a line wakes the window", [&] { queue.push(text(5, 'a')); return false; }, false, 0},
        {"due: the reader gathers", gather, true, 0},
        {"the drain lets it go", [&] { queue.drain(out); return false; }, false, 1},
        {"a second drain does not", [&] { queue.drain(out); return false; }, false, 1},
        {"not due after the drain", gather, false, 1},
        {"the gathered lines wake it", [&] { queue.push(text(5, 'b')); return false; }, false, 1},
        {"due again", gather, true, 1},
        {"asked twice: one call", gather, true, 1},
        {"the next drain", [&] { queue.drain(out); return false; }, false, 2},
        {"more lines", [&] { queue.push(text(5, 'c')); return false; }, false, 2},
        {"due", gather, true, 2},
        {"the ends go", [&] { queue.close(); return false; }, false, 2},
        {"a drain after them", [&] { queue.drain(out); return false; }, false, 2},
        {"nothing kept once closed", gather, false, 2},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(step.run(), step.kept) << step.what;
        EXPECT_EQ(called, step.called) << step.what;
    }
    EXPECT_EQ(drained_before_call, 2u) << "called after the drain took the lines";
    EXPECT_EQ(wakes, 3);
}

TEST(EventQueue, AFullQueueResumesItsReaderOnceWhenHalfEmpty) {
    const std::size_t weight = EventQueue::weight(text(1000, 'x'));
    EventQueue queue(4 * weight, [] {});
    int resumed = 0;
    for (int i = 0; i < 3; ++i) {
        queue.push(text(1000, 'x'));
        EXPECT_TRUE(queue.has_room_or([&] { ++resumed; }));
    }
    queue.push(text(1000, 'x'));
    EXPECT_FALSE(queue.has_room_or([&] { ++resumed; }));

    std::vector<WsEvent> out;
    queue.drain(out, 1);  // three left: more than half
    EXPECT_EQ(resumed, 0);
    queue.drain(out, 1);  // two left: half
    EXPECT_EQ(resumed, 1);
    queue.drain(out);
    EXPECT_EQ(resumed, 1);
}

TEST(EventQueue, EmptyMessagesWeighToo) {
    EventQueue queue(100 * EventQueue::weight(WsEvent{Kind::Text, {}}), [] {});
    int pushed = 0;
    while (queue.has_room_or([] {}) && pushed < 1'000'000) {
        queue.push(WsEvent{Kind::Text, {}});
        ++pushed;
    }
    EXPECT_EQ(pushed, 100);
}

TEST(EventQueue, ABlockedReaderGoesOnWhenDrainedOrClosed) {
    for (const bool close : {false, true}) {
        EventQueue queue(2 * EventQueue::weight(text(10, 'x')), [] {});
        queue.push(text(10, 'x'));
        queue.push(text(10, 'x'));
        auto reader = std::async(std::launch::async, [&] { return queue.wait_for_room(); });
        EXPECT_EQ(reader.wait_for(100ms), std::future_status::timeout) << close;
        if (close) {
            queue.close();
        } else {
            std::vector<WsEvent> out;
            queue.drain(out, 1);
        }
        ASSERT_EQ(reader.wait_for(5s), std::future_status::ready) << close;
        EXPECT_EQ(reader.get(), !close);
    }
}

TEST(EventQueue, NothingAfterTheEndOrOnceClosed) {
    struct Case {
        const char* name;
        bool close;
        Kind last;
    };
    const Case cases[] = {{"error", false, Kind::Error}, {"closed", false, Kind::Closed}, {"ends gone", true, Kind::Text}};
    for (const auto& c : cases) {
        int wakes = 0;
        EventQueue queue(1 << 20, [&] { ++wakes; });
        queue.push(WsEvent{c.last, "fin"});
        if (c.close) queue.close();
        queue.push(text(5, 'y'));
        MessagePack pack;
        pack.add(Kind::Text, "z");
        queue.push_pack(pack);
        std::vector<WsEvent> out;
        queue.drain(out);
        EXPECT_EQ(wakes, 1) << c.name;
        // What came before the end stays; nothing after it is queued.
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(out[0].kind, c.last) << c.name;
        EXPECT_EQ(out[0].data, "fin") << c.name;
        EXPECT_EQ(queue.pending_bytes(), 0u) << c.name;
    }
}

// A large command is read by the queue's reader on the thread that pushes it
// (the connection's), and comes out read, in its place among the messages
// around it; it weighs what its text weighed. Smaller commands, other texts
// and binary frames come out as they went in.
TEST(EventQueue, LargeCommandsAreReadOnThePushingThreadAndKeepTheirPlace) {
    std::vector<std::thread::id> readers;
    std::vector<std::size_t> read_sizes;
    EventQueue queue(1 << 30, [] {}, [&](std::string_view json) {
        readers.push_back(std::this_thread::get_id());
        read_sizes.push_back(json.size());
        ReadCommand read;
        read.command = proto::Title{std::string(json.substr(0, 8))};
        return read;
    });
    const std::string big = "&CMD" + std::string(kReadOnArrivalBytes, ' ') + R"({"op":"who","entries":[]})";
    const std::string big_binary = "&CMD" + std::string(kReadOnArrivalBytes, 'b');
    const std::string small = R"(&CMD{"op":"title","text":"t"})";
    std::thread::id pusher;
    std::thread([&] {
        pusher = std::this_thread::get_id();
        MessagePack pack;
        pack.add(Kind::Text, "avant");
        pack.add(Kind::Text, big);
        pack.add(Kind::Text, small);
        pack.add(Kind::Binary, big_binary);
        pack.add(Kind::Text, big);
        queue.push_pack(pack);
        queue.push(WsEvent{Kind::Text, big});
        queue.push(WsEvent{Kind::Text, "après"});
    }).join();
    EXPECT_EQ(queue.pending_bytes(), 5 + 3 * big.size() + small.size() + big_binary.size() + 6 + 7 * 64);

    std::vector<WsEvent> out;
    queue.drain(out);
    const std::vector<Kind> kinds = {Kind::Text, Kind::Command, Kind::Text, Kind::Binary,
                                     Kind::Command, Kind::Command, Kind::Text};
    ASSERT_EQ(out.size(), kinds.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].kind, kinds[i]) << i;
    EXPECT_EQ(out[0].data, "avant");
    EXPECT_EQ(out[2].data, small);
    EXPECT_EQ(out[3].data, big_binary);
    EXPECT_EQ(out[6].data, "après");
    for (const std::size_t i : {1u, 4u, 5u}) {
        ASSERT_TRUE(out[i].command && out[i].command->command) << i;
        EXPECT_EQ(*out[i].command->command, proto::CmdMsg(proto::Title{"        "})) << i;
        EXPECT_EQ(out[i].command->text_bytes, big.size());
    }
    EXPECT_EQ(read_sizes, std::vector<std::size_t>(3, big.size() - 4));
    ASSERT_EQ(readers.size(), 3u);
    for (const auto& id : readers) EXPECT_EQ(id, pusher);
}

}  // namespace
}  // namespace orlune::session
