/*
 * Checks that FramePacer delays a frame woken without input until one refresh interval has passed
 * since the last drawn frame, and never delays the first frame or one with input. For example,
 * drawn at 5.0 and woken at 5.004 at 60 Hz, it waits 1/60 − 0.004, about 0.0127 s.
 */
#include <gtest/gtest.h>

#include <optional>

#include "app/frame/frame_pacer.h"

namespace orlune {
namespace {

TEST(FramePacer, WakeUpsWaitForTheRefreshInputDoesNot) {
    struct Case {
        const char* what;
        std::optional<double> last_frame;
        double now;
        bool input;
        std::optional<double> wait;
    };
    const double f = 1.0 / 60.0;
    const Case cases[] = {
        {"first frame", std::nullopt, 5.0, false, std::nullopt},
        {"wake-up right after a frame", 5.0, 5.004, false, f - 0.004},
        {"key right after a frame", 5.0, 5.004, true, std::nullopt},
        {"wake-up a refresh later", 5.0, 5.0 + f, false, std::nullopt},
        {"wake-up after a long idle", 5.0, 90.0, false, std::nullopt},
    };
    for (const auto& c : cases) {
        // A new pacer per row, so only the optional drew call sets its last frame.
        FramePacer pacer(f);
        if (c.last_frame) pacer.drew(*c.last_frame);
        const auto wait = pacer.wait_before_frame(c.now, c.input);
        ASSERT_EQ(wait.has_value(), c.wait.has_value()) << c.what;
        if (wait) {
            EXPECT_NEAR(*wait, *c.wait, 1e-9) << c.what;
        }
    }
}

}  // namespace
}  // namespace orlune
