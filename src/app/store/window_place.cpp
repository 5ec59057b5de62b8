/*
 * Writes the window's place as a JSON object of four integers and reads it back, rejecting any
 * missing, non-integer or out-of-range field. At start, restore_window_place or first_window_place
 * decides where the window opens. PlaceKeeper then asks for the place again when the window
 * manager has shifted it by its frame.
 */
#include "app/store/window_place.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace orlune {

std::string write_window_place(const WindowPlace& place) {
    nlohmann::ordered_json j;
    j["x"] = place.x;
    j["y"] = place.y;
    j["width"] = place.width;
    j["height"] = place.height;
    return j.dump();
}

std::optional<WindowPlace> read_window_place(const std::string& text) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    WindowPlace place;
    for (auto [key, field] : {std::pair{"x", &place.x}, std::pair{"y", &place.y}, std::pair{"width", &place.width},
                              std::pair{"height", &place.height}}) {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return std::nullopt;
        const auto value = it->get<long long>();
        // The bound keeps the value well within int before the cast, and one bad field rejects the
        // whole place.
        if (value < -1000000 || value > 1000000) return std::nullopt;
        *field = static_cast<int>(value);
    }
    return place;
}

namespace {

bool inside(const WindowPlace& w, const WindowPlace& screen) {
    return w.x >= screen.x && w.y >= screen.y && w.x + w.width <= screen.x + screen.width &&
           w.y + w.height <= screen.y + screen.height;
}

}  // namespace

WindowPlace first_window_place(const WindowPlace& screen) {
    // A tenth of the screen stays free around the window, for the panel or
    // dock of the desktop and to show that it is a window.
    const int width = std::max(kMinWindowWidth, std::min(kFirstWindowWidth, screen.width * 9 / 10));
    const int height = std::max(kMinWindowHeight, std::min(kFirstWindowHeight, screen.height * 9 / 10));
    // On a 1920×1080 screen at 0,0 this gives 1280×800 at 320,140. On an 800×600 screen it gives
    // 720×540 at 40,30.
    return WindowPlace{screen.x + (screen.width - width) / 2, screen.y + (screen.height - height) / 2, width, height};
}

std::optional<RestoredWindow> restore_window_place(const WindowPlace& stored, const std::vector<WindowPlace>& screens,
                                                   int min_width, int min_height) {
    // The first pass keeps the position only when the stored place lies wholly on a single screen.
    if (stored.width < min_width || stored.height < min_height) return std::nullopt;
    for (const auto& screen : screens) {
        if (inside(stored, screen)) return RestoredWindow{stored, true};
    }
    // The second pass keeps only the size, taking the first screen that is large enough.
    for (const auto& screen : screens) {
        if (stored.width <= screen.width && stored.height <= screen.height) return RestoredWindow{stored, false};
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>> PlaceKeeper::correction(int x, int y, int left, int top, double now) {
    if (!active(now)) return std::nullopt;
    const int dx = x - x_;
    const int dy = y - y_;
    if (dx == 0 && dy == 0) {
        // Back in place after a move: settled. Before any, not framed yet.
        if (moves_ > 0) done_ = true;
        return std::nullopt;
    }
    // The window was moved by exactly the frame's left and top edges, so the original place is
    // asked for again, at most kMaxMoves times. With 100,100 asked and a frame 0 left and 30 top,
    // a window seen at 100,130 is sent back to 100,100.
    if ((left != 0 || top != 0) && dx == left && dy == top && moves_ < kMaxMoves) {
        ++moves_;
        return std::pair{x_, y_};
    }
    done_ = true;
    return std::nullopt;
}

}  // namespace orlune
