/*
 * Checks how many queued events one EventBatch accepts for a single frame; take returns false at
 * the first event that must wait for the next frame. Per the cases, a batch stops at the release
 * of a key pressed within it and after Enter. A release of a key pressed earlier passes. With
 * hold_typing, key presses, text and releases all wait while other events pass.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "app/frame/event_batch.h"

namespace orlune {
namespace {

using Kind = BatchEvent::Kind;

constexpr int kCtrl = 224, kShift = 225, kA = 4, kB = 5, kEnter = 40;

// The third field is set only for Enter, and the fourth and sixth carry Ctrl and Shift held.
BatchEvent down(int code, bool ctrl = false, bool shift = false) {
    return BatchEvent{Kind::KeyPress, code, code == kEnter, ctrl, false, shift, false};
}
BatchEvent up(int code, bool ctrl = false, bool shift = false) {
    return BatchEvent{Kind::KeyRelease, code, code == kEnter, ctrl, false, shift, false};
}
BatchEvent text() { return BatchEvent{Kind::Text}; }
BatchEvent other() { return BatchEvent{}; }

// A fresh batch per call keeps cases apart; the count stops at the first refusal even if later
// events would pass.
std::size_t taken(const std::vector<BatchEvent>& queue, bool hold_typing = false) {
    EventBatch batch(hold_typing);
    std::size_t n = 0;
    while (n < queue.size() && batch.take(queue[n])) ++n;
    return n;
}

TEST(EventBatch, OneFrameTakesWhatTheToolkitCanTellApart) {
    struct Case {
        const char* what;
        std::vector<BatchEvent> queue;
        bool hold_typing;
        std::size_t taken;
    };
    const Case cases[] = {
        {"letters typed in a row", {down(kA), text(), down(kB), text()}, false, 4},
        {"a press and its own release", {down(kA), text(), up(kA), down(kB)}, false, 2},
        {"a release of a key pressed before", {up(kA), down(kB), text()}, false, 3},
        {"Ctrl let go before the A", {down(kCtrl, true), down(kA, true), up(kCtrl), up(kA)}, false, 2},
        {"Ctrl let go after the A", {down(kCtrl, true), down(kA, true), up(kA, true), up(kCtrl)}, false, 2},
        {"Shift let go before the L", {down(kShift, false, true), down(kA, false, true), text(), up(kShift), up(kA)},
         false, 3},
        {"nothing after Enter", {down(kA), text(), down(kEnter), down(kB), text()}, false, 3},
        {"Enter first", {down(kEnter), up(kEnter)}, false, 1},
        {"typing held: mouse and wake-ups pass", {other(), other(), down(kA), other()}, true, 2},
        {"typing held: text waits too", {text(), other()}, true, 0},
        {"typing held: releases wait too", {up(kA), other()}, true, 0},
    };
    // "Ctrl let go after the A" still takes 2, because the A's own release ends the batch before
    // Ctrl's.
    for (const auto& c : cases) EXPECT_EQ(taken(c.queue, c.hold_typing), c.taken) << c.what;
}

}  // namespace
}  // namespace orlune
