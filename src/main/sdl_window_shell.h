#pragma once
// The window as the client sees it, on SDL2.
#include <SDL.h>

#include <atomic>
#include <mutex>
#include <optional>

#include "app/shell/window_shell.h"

namespace orlune {

class EndWatch;

class SdlWindowShell : public WindowShell {
public:
    SdlWindowShell(SDL_Window* window, Uint32 wake_event);

    // Safe from any thread: the WebSocket client wakes the loop through it.
    void request_repaint() override;
    void request_repaint_after(double seconds) override;
    void request_next_frame() override;
    void set_title(const std::string& title) override;
    void apply_visuals(Color background, Color text) override;
    void set_clipboard(const std::string& text) override;
    // Window thread only: it reads the window system's events.
    bool close_asked() override;
    // A request to end seen off the window thread (a signal) counts as a close.
    void watch_end(const EndWatch* watch) { end_watch_ = watch; }

    // The loop's side. Called once input is read and before the network is
    // drained, so a wake-up arriving later always brings a new event.
    void begin_frame();
    // When the next frame is due, on clock_seconds().
    std::optional<double> next_deadline();
    void clear_deadline_before(double now);
    // A frame at `at` (on clock_seconds()) at the latest.
    void request_repaint_at(double at);
    // Whether the frame just drawn asked for the next one (a playing
    // animation); the loop decides when it comes.
    bool take_next_frame_request() { return next_frame_asked_.exchange(false); }
    static double clock_seconds();
    // One display refresh, or a 60th of a second where it is not known.
    double frame_interval() const { return frame_interval_; }

private:
    SDL_Window* window_;
    Uint32 wake_event_;
    std::atomic<bool> wake_pending_{false};
    std::mutex mutex_;
    std::optional<double> deadline_;
    std::atomic<bool> next_frame_asked_{false};
    // The display's refresh when the swap waits for it, else a sixtieth of
    // a second.
    double frame_interval_ = 1.0 / 60.0;
    double next_close_look_ = 0.0;
    bool close_seen_ = false;
    const EndWatch* end_watch_ = nullptr;
};

}  // namespace orlune
