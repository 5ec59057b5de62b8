#include <gtest/gtest.h>

#include <optional>
#include <vector>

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
        FramePacer pacer(f);
        if (c.last_frame) pacer.ran(*c.last_frame, true);
        const auto wait = pacer.wait_before_frame(c.now, c.input);
        ASSERT_EQ(wait.has_value(), c.wait.has_value()) << c.what;
        if (wait) {
            EXPECT_NEAR(*wait, *c.wait, 1e-9) << c.what;
        }
    }
}

// Frames one refresh apart while lines stream in: every other one is drawn,
// the ones between only run; input is drawn at once.
TEST(FramePacer, StreamingFramesAreDrawnAtMostThirtyTimesASecond) {
    const double f = 1.0 / 60.0;
    struct Step {
        double at;
        bool input;
        bool drawn;
        double next_drawn;  // after this frame
    };
    const std::vector<Step> steps = {
        {10.0, false, true, 10.0 + 2 * f},       // the first frame of a stream
        {10.0 + f, false, false, 10.0 + 2 * f},  // runs, not drawn; the drawn one stays due
        {10.0 + 2 * f, false, true, 10.0 + 4 * f},
        {10.0 + 3 * f, true, true, 10.0 + 5 * f},   // a key: drawn at once
        {10.0 + 4 * f, false, false, 10.0 + 5 * f},
        {10.0 + 5 * f - 0.0005, false, true, 10.0 + 7 * f - 0.0005},  // its timer, a hair early
        {11.0, false, true, 11.0 + 2 * f},        // after a pause
    };
    FramePacer pacer(f);
    for (const Step& s : steps) {
        const bool drawn = pacer.draws(s.at, s.input);
        EXPECT_EQ(drawn, s.drawn) << "frame at " << s.at;
        pacer.ran(s.at, drawn);
        EXPECT_NEAR(pacer.next_drawn(), s.next_drawn, 1e-9) << "frame at " << s.at;
    }
}

}  // namespace
}  // namespace orlune
