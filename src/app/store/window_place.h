#pragma once
// The window's place and size between runs: written at each save, taken
// back at start only where it still fits on one of the screens (a screen
// unplugged since must not leave the window out of sight).
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orlune {

inline constexpr const char* kWindowStoreKey = "window";

// Small enough for the narrow layout (command buttons, direction pad) to be
// reached; the size a first start asks for when the screen has room.
inline constexpr int kMinWindowWidth = 480;
inline constexpr int kMinWindowHeight = 400;
inline constexpr int kFirstWindowWidth = 1280;
inline constexpr int kFirstWindowHeight = 800;

struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowPlace&) const = default;
};

std::string write_window_place(const WindowPlace& place);
std::optional<WindowPlace> read_window_place(const std::string& text);

// What to open with: the stored place when it lies wholly on one screen;
// else only its size, when that fits one screen (`position_kept` false);
// nothing when it is smaller than the minimum or fits no screen.
struct RestoredWindow {
    WindowPlace place;
    bool position_kept = false;
    bool operator==(const RestoredWindow&) const = default;
};
// A first start's place on the screen's work area: the comfortable size, or
// most of a smaller screen, centred; never below the minimum.
WindowPlace first_window_place(const WindowPlace& screen);

std::optional<RestoredWindow> restore_window_place(const WindowPlace& stored, const std::vector<WindowPlace>& screens,
                                                   int min_width, int min_height);

// A window manager may set the frame where the inner area was asked for,
// pushing the window down by its title bar at every start. While the start
// settles, the keeper asks for the place again when the window stands off it
// by exactly the frame's left and top edges (the platform then allows for
// the frame), a few times at most. Any other place is the player's (or a
// desktop's own choice) and is kept: the keeper stops there. The watch
// begins at its first look (the first frame), not at the window's creation:
// a loaded machine may take seconds to draw that frame, while the window
// manager frames the window only once it is shown.
class PlaceKeeper {
public:
    PlaceKeeper(int x, int y, double watch_seconds) : x_(x), y_(y), watch_(watch_seconds) {}
    // Still watching: the frame loop looks again shortly.
    bool active(double now) {
        if (!until_) until_ = now + watch_;
        return !done_ && now <= *until_;
    }
    // Where to move the window, seen at (x, y) with a frame whose left and
    // top edges are `left` and `top` wide.
    std::optional<std::pair<int, int>> correction(int x, int y, int left, int top, double now);

private:
    static constexpr int kMaxMoves = 3;
    int x_;
    int y_;
    double watch_;
    std::optional<double> until_;
    int moves_ = 0;
    bool done_ = false;
};

}  // namespace orlune
