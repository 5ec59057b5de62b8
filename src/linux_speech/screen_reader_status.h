#pragma once
// Whether a screen reader runs, as AT-SPI's bus launcher says in its
// ScreenReaderEnabled status (which GNOME's screen-reader switch sets). The
// status is followed on a thread of its own, so asking never waits on D-Bus.
#include <atomic>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GCancellable GCancellable;

namespace orlune {

class ScreenReaderStatus {
public:
    ScreenReaderStatus();
    ~ScreenReaderStatus();
    ScreenReaderStatus(const ScreenReaderStatus&) = delete;
    ScreenReaderStatus& operator=(const ScreenReaderStatus&) = delete;

    bool enabled() const { return enabled_.load(std::memory_order_relaxed); }

    // Test hook: waits until the first reading is known or the time has
    // passed; true when it is known.
    bool wait_known(double seconds) const;

private:
    void run();

    std::atomic<bool> enabled_{false};
    std::atomic<bool> known_{false};
    GMainContext* context_;
    GMainLoop* loop_;
    GCancellable* cancellable_;
    std::thread thread_;
};

}  // namespace orlune
