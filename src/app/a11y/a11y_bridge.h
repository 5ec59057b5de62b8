#pragma once
// Publishes the window's accessibility tree to the platform's screen-reader
// interface (AT-SPI on Linux, UI Automation on Windows).
#include <memory>
#include <optional>

#include "app/a11y/a11y_tree.h"

struct SDL_Window;
union SDL_Event;

namespace orlune {

class A11yBridge {
public:
    virtual ~A11yBridge() = default;
    // Called once per frame on the GUI thread; cheap when nothing changed.
    // The bridge may keep the frame's nodes and leave an earlier frame's in
    // `tree`: the caller empties it before the next frame, as it would anyway.
    virtual void publish(A11yTree& tree) = 0;
    // For a tree the caller keeps: publishes a copy.
    void publish(const A11yTree& tree) {
        A11yTree copy = tree;
        publish(copy);
    }
    // A key press or release, as the windowing system reported it, shown to
    // the screen reader before the client handles it (on the GUI thread).
    // Nothing when the event is not a key the bridge knows of; true when the
    // screen reader took the key for itself.
    virtual std::optional<bool> screen_reader_key(const SDL_Event&) { return std::nullopt; }
};

// Absent when the platform offers no way to reach a screen reader.
std::unique_ptr<A11yBridge> start_a11y_bridge(SDL_Window* window);

}  // namespace orlune
