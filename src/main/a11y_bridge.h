#pragma once
// Publishes the window's accessibility tree to the platform's screen-reader
// interface (AT-SPI on Linux, UI Automation on Windows).
#include <memory>

struct SDL_Window;

namespace orlune {

struct A11yTree;

class A11yBridge {
public:
    virtual ~A11yBridge() = default;
    // Called once per frame on the GUI thread; cheap when nothing changed.
    virtual void publish(const A11yTree& tree) = 0;
};

// Absent when the platform offers no way to reach a screen reader.
std::unique_ptr<A11yBridge> start_a11y_bridge(SDL_Window* window);

}  // namespace orlune
