#pragma once
// Floating windows (the book, the map) stay inside the main window: a place
// remembered from a larger window, or a first place that a small window
// cannot hold, would leave the close cross or the resize grip out of reach.
namespace orlune {

struct FloatingRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const FloatingRect&) const = default;
};

// No larger than the main window (nor smaller than the window's minimum,
// itself held to the main window), then moved in as little as needed.
FloatingRect keep_inside(FloatingRect r, float main_width, float main_height, float min_width, float min_height);

}  // namespace orlune
