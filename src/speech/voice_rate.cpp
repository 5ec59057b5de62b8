/*
 * Maps a speed percentage onto the SAPI and Speech Dispatcher rate scales, on which ten steps
 * triple the speed.
 */
#include "speech/voice_rate.h"

#include <algorithm>
#include <cmath>

namespace orlune {

int sapi_rate(std::uint16_t rate_percent) {
    // Zero is raised to 1% so the log never sees zero; 1% gives -41.9, which is clamped to -10.
    const double speed = std::max<double>(rate_percent, 1.0) / 100.0;
    // 300% gives 10 × log 3 / log 3 = 10; 50% gives round(-6.31) = -6.
    const double r = std::round(10.0 * std::log(speed) / std::log(3.0));
    return static_cast<int>(std::clamp(r, -10.0, 10.0));
}

// Ten times the SAPI step, so Speech Dispatcher gets the same 21 values spread over its range.
int speechd_rate(std::uint16_t rate_percent) { return sapi_rate(rate_percent) * 10; }

}  // namespace orlune
