#pragma once
// The client's end, once asked for (SIGTERM, the window's close), comes
// within a bound whatever the window thread is busy with. The window thread
// normally gets there first: it saves the settings and ends the process
// itself. When a frame still holds it at the deadline, this watch ends the
// process from its own thread, after writing what the window thread last
// handed it to keep (the settings as they were a moment before) and the
// transcript's last lines. A save the window thread has begun is let finish.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orlune {

class EndWatch {
public:
    using Clock = std::chrono::steady_clock;
    struct Options {
        // From the request to the end, when the window thread is late.
        Clock::duration budget = std::chrono::milliseconds(400);
        // How long a save begun by the window thread may still take.
        Clock::duration save_grace = std::chrono::milliseconds(300);
        // What set_last_work() gives may take this long.
        Clock::duration last_work_time = std::chrono::milliseconds(150);
        // Ends the process (a test records the call instead).
        std::function<void()> end;
    };

    explicit EndWatch(Options options);
    // Stops the watch without ending anything (tests; the client never
    // gets here).
    ~EndWatch();
    EndWatch(const EndWatch&) = delete;
    EndWatch& operator=(const EndWatch&) = delete;

    // From any thread, any number of times: the first request starts the
    // budget.
    void ask();
    // Cheap enough for the inner loops of a frame.
    bool asked() const { return asked_.load(std::memory_order_acquire); }
    using LastWork = std::function<void(const std::string& kept, Clock::time_point by)>;
    // Run on the watch's thread before the end it makes, with what was last
    // handed to keep() and when it must be done. Given once what it works
    // on exists: a request that comes before ends the process without it.
    void set_last_work(LastWork work);
    // What the watch writes if it has to end the process itself; the
    // window thread hands it over now and then, replacing the last.
    void keep(std::string kept);
    // The request's time plus the budget; nothing before the request.
    std::optional<Clock::time_point> deadline() const;

    // The window thread's save at the end. False when the watch has
    // already taken over: nothing may be written then.
    bool begin_save();
    // The save is on disk; the window thread ends the process next.
    void end_save();

private:
    enum class Stage { Running, Saving, Saved, TakenOver };
    void run();

    Options options_;
    std::atomic<bool> asked_{false};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Clock::time_point> asked_at_;
    Stage stage_ = Stage::Running;
    std::string kept_;
    LastWork last_work_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orlune
