#pragma once
// The window's place and size between runs: written at each save, taken
// back at start only where it still fits on one of the screens (a screen
// unplugged since must not leave the window out of sight).
#include <optional>
#include <string>
#include <vector>

namespace orlune {

inline constexpr const char* kWindowStoreKey = "window";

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
std::optional<RestoredWindow> restore_window_place(const WindowPlace& stored, const std::vector<WindowPlace>& screens,
                                                   int min_width, int min_height);

}  // namespace orlune
