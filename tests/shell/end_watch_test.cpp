/*
 * Tests EndWatch, which ends the process when the window thread has not finished in time after an
 * end is asked for. ask() starts the budget. keep() stores settings text, and the last-work
 * callback receives it just before the end callback runs. A save begun with begin_save() within
 * the budget holds off the end for the save grace, until end_save(). Seen records these calls in
 * atomics and a promise, so the test thread can wait for them and read them safely.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "app/shell/end_watch.h"

namespace orlune {
namespace {

using namespace std::chrono_literals;
using Clock = EndWatch::Clock;

// What the watch did, as the client's end would see it.
struct Seen {
    std::atomic<bool> last_work{false};
    std::atomic<bool> last_work_before_end{false};
    std::atomic<bool> ended{false};
    std::promise<void> end_called;
    std::string written;  // what the watch wrote itself; read after the end

    // The end callback notes whether the last work had already run at that moment, so the tests
    // can check the order of the two calls.
    EndWatch::Options options(Clock::duration budget, Clock::duration grace) {
        EndWatch::Options o;
        o.budget = budget;
        o.save_grace = grace;
        o.end = [this] {
            last_work_before_end = last_work.load();
            ended = true;
            end_called.set_value();
        };
        return o;
    }
    void watch(EndWatch& watch) {
        // The last-work callback stores the kept text it is handed and marks that it ran.
        watch.set_last_work([this](const std::string& kept, Clock::time_point) {
            written = kept;
            last_work = true;
        });
    }
};

TEST(EndWatch, EndsTheProcessWhenTheWindowThreadIsLate) {
    Seen seen;
    EndWatch watch(seen.options(20ms, 10s));
    seen.watch(watch);
    // Only the most recent keep() counts, so "réglages" is the text expected to be written.
    watch.keep("réglages d'avant");
    watch.keep("réglages");
    EXPECT_FALSE(watch.asked());
    watch.ask();
    EXPECT_TRUE(watch.asked());
    ASSERT_EQ(seen.end_called.get_future().wait_for(10s), std::future_status::ready) << "never ended";
    EXPECT_TRUE(seen.last_work_before_end) << "the settings and the transcript's last lines come before the end";
    EXPECT_EQ(seen.written, "réglages");
    // A window thread that arrives now writes nothing over the last save.
    EXPECT_FALSE(watch.begin_save());
}

TEST(EndWatch, ASaveBegunInTimeIsNotCut) {
    Seen seen;
    EndWatch watch(seen.options(20ms, 10s));
    watch.ask();
    // A save can begin after ask() as long as the budget has not run out.
    ASSERT_TRUE(watch.begin_save());
    std::this_thread::sleep_for(200ms);  // well past the budget, within the grace
    EXPECT_FALSE(seen.ended);
    // The save is finished before the watch goes out of scope.
    watch.end_save();
}

TEST(EndWatch, AStuckSaveStillEnds) {
    Seen seen;
    // A 50 ms grace with a save that never ends: the end must still come.
    EndWatch watch(seen.options(20ms, 50ms));
    seen.watch(watch);
    watch.keep("réglages d'avant");
    watch.ask();
    ASSERT_TRUE(watch.begin_save());
    ASSERT_EQ(seen.end_called.get_future().wait_for(10s), std::future_status::ready) << "a stuck save held the end";
    // With a save in progress, the last work receives empty text rather than the older kept
    // settings.
    EXPECT_EQ(seen.written, "") << "the older settings were written over the window thread's save";
}

TEST(EndWatch, TheFirstRequestSetsTheDeadline) {
    Seen seen;
    // A 10 s budget, so the end never fires while the test runs.
    EndWatch watch(seen.options(10s, 10s));
    EXPECT_FALSE(watch.deadline().has_value());
    const auto before = Clock::now();
    watch.ask();
    const auto deadline = watch.deadline();
    ASSERT_TRUE(deadline.has_value());
    // The deadline lies between the time before ask() plus the budget and the time now plus the
    // budget.
    EXPECT_GE(*deadline, before + 10s);
    EXPECT_LE(*deadline, Clock::now() + 10s);
    std::this_thread::sleep_for(20ms);
    watch.ask();  // SIGTERM after the window's close: the end is not put off
    EXPECT_EQ(watch.deadline(), deadline);
    EXPECT_FALSE(seen.ended);
}

}  // namespace
}  // namespace orlune
