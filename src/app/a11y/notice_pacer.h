#pragma once
// Hands the window's notices to a screen reader that queues them all (Orca
// 43) no faster than it can say them. A flood given at once would sit in its
// queue (200 lines are minutes of speech) and take it seconds to take in,
// keys waiting behind; held here instead, a key press (which makes the
// screen reader stop and empty its queue) drops what is still held, and the
// player reviews it in the journal.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/a11y/a11y_tree.h"

namespace orlune {

class NoticePacer {
public:
    // About a fast screen-reader voice: what is shown ahead is spoken within
    // kAheadSeconds, give or take.
    static constexpr double kCharsPerSecond = 30.0;
    static constexpr double kAheadSeconds = 2.0;
    // Texts shown together, up to this size; a longer text goes alone.
    static constexpr std::size_t kChunkBytes = 300;
    static constexpr double kMinGapSeconds = 0.1;

    // A frame's notices, in order. The first interrupting one drops what
    // was held before it and finds the screen reader silenced (its speech
    // was cut); the others of the frame follow it, so alarms arriving
    // together are all heard.
    void add(const std::vector<A11yNotice>& notices, double now);
    // A key press: the screen reader is silent and its queue empty. Returns
    // how many held texts were dropped.
    std::size_t key_pressed(double now);
    // The text of the next notice when it is time to show one.
    std::optional<std::string> take(double now);
    // When to call take() again; absent while nothing is held.
    std::optional<double> next_at() const;

private:
    std::deque<std::string> held_;
    double busy_until_ = 0.0;  // the screen reader's estimated end of speech
    std::optional<double> last_shown_;
};

}  // namespace orlune
