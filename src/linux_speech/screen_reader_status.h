#pragma once
// Whether a screen reader follows the window, as the event listeners it
// registers with the accessibility bus's registry say: a screen reader
// listens for notifications shown (Orca does from its start, with or
// without the desktop's screen-reader setting). One that also listens for
// announcements presents the live region; one that does not (Orca 43)
// presents the window's notices instead. Followed on a thread of its own,
// so asking never waits on D-Bus.
#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GCancellable GCancellable;

namespace orlune {

// Listeners as the registry lists them: (bus name, event) with the event
// in its "Object:StateChanged:Showing" form.
using RegisteredEvents = std::vector<std::pair<std::string, std::string>>;

struct ScreenReaderListening {
    bool running = false;           // someone listens for notifications or announcements
    bool presents_notices = false;  // ...and not for announcements
    bool operator==(const ScreenReaderListening&) const = default;
};

// What the registered listeners say. A registration covers an event when
// each of its parts is empty or equal, ignoring case ("Object::" covers
// every object event).
ScreenReaderListening screen_reader_listening(const RegisteredEvents& events);

class ScreenReaderStatus {
public:
    ScreenReaderStatus();
    ~ScreenReaderStatus();
    ScreenReaderStatus(const ScreenReaderStatus&) = delete;
    ScreenReaderStatus& operator=(const ScreenReaderStatus&) = delete;

    bool running() const { return running_.load(std::memory_order_relaxed); }
    bool presents_notices() const { return notices_.load(std::memory_order_relaxed); }

    // Test hook: waits until the first reading is known or the time has
    // passed; true when it is known.
    bool wait_known(double seconds) const;

private:
    void run();

    std::atomic<bool> running_{false};
    std::atomic<bool> notices_{false};
    std::atomic<bool> known_{false};
    GMainContext* context_;
    GMainLoop* loop_;
    GCancellable* cancellable_;
    std::thread thread_;
};

}  // namespace orlune
