#pragma once
// A screen reader that presents the window's own notices rather than its
// live region: on Linux, Orca 43 ignores live-region announcements but
// speaks, queues, brailles and keeps in its history every notification the
// window shows. Texts then go to the window's notices, spoken by the screen
// reader itself, so its stop key, queue and settings apply to them.
#include <string>

#include "common/shared_text.h"

namespace orlune {

// One text for the screen reader to present from the window, in order.
struct ScreenReaderNotice {
    SharedText text;
    bool interrupt = false;
    bool operator==(const ScreenReaderNotice&) const = default;
};

class ScreenReaderRoute {
public:
    virtual ~ScreenReaderRoute() = default;
    // A screen reader follows the window (no other voice may speak beside
    // it). Asked on every text, so a screen reader started or stopped
    // meanwhile is followed.
    virtual bool screen_reader_running() = 0;
    // It presents the window's notices and not its live region.
    virtual bool presents_notices() = 0;
    // Silences what the screen reader says and drops what it has queued, as
    // its own stop key does.
    virtual void cut_speech() = 0;
};

}  // namespace orlune
