/*
 * Tests the hand-off of keyboard focus when the mask setting changes. mask_focus_step compares
 * mask with seen_mask. On a change it schedules focus_input_at 0.2 s ahead and asks the shell for
 * a repaint. input_handoff_pending reports keys as waiting from the change until that moment.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/client_app.h"
#include "app/shell/window_shell.h"

namespace orlune {
namespace {

// Counts repaint requests and ignores every other shell call.
struct RecordingShell : WindowShell {
    int repaints = 0;
    void request_repaint() override { ++repaints; }
    void request_repaint_after(double) override {}
    void set_title(const std::string&) override {}
    void apply_visuals(Color, Color) override {}
};

TEST(MaskFocus, ChangeHandsFocusBackAfterAFifthOfASecond) {
    auto shell = std::make_shared<RecordingShell>();
    Platform platform;
    platform.shell = shell;
    ClientApp app(std::move(platform));
    // seen_mask starts empty, so the first step only records the current mask and schedules
    // nothing.
    app.mask_focus_step(1.0);  // first frame only remembers
    EXPECT_EQ(app.seen_mask, false);
    EXPECT_FALSE(app.focus_input_at);

    app.mask = true;
    // The change at 2.0 schedules the hand-off at 2.0 + 0.2 = 2.2 and asks for exactly one
    // repaint.
    app.mask_focus_step(2.0);
    ASSERT_TRUE(app.focus_input_at);
    EXPECT_DOUBLE_EQ(*app.focus_input_at, 2.2);
    EXPECT_EQ(shell->repaints, 1);

    // Cleared so that the next, unchanged step can be seen to schedule nothing.
    app.focus_input_at.reset();
    app.mask_focus_step(3.0);  // unchanged: nothing
    EXPECT_FALSE(app.focus_input_at);

    app.mask = false;
    app.mask_focus_step(4.0);
    EXPECT_DOUBLE_EQ(app.focus_input_at.value_or(0), 4.2);
    EXPECT_EQ(shell->repaints, 2);
}

TEST(MaskFocus, KeysWaitWhileNoFieldHasTheKeyboard) {
    struct Case {
        const char* what;
        std::optional<bool> seen_mask;
        bool mask;
        std::optional<double> focus_input_at;
        double now;
        bool pending;
    };
    const Case cases[] = {
        {"before the first frame", std::nullopt, true, std::nullopt, 1.0, false},
        {"mask unchanged", false, false, std::nullopt, 1.0, false},
        {"mask just came, hand-off not started", false, true, std::nullopt, 1.0, true},
        {"plain again, not started", true, false, std::nullopt, 1.0, true},
        {"during the hand-off", true, true, 2.2, 2.1, true},
        {"hand-off over", true, true, 2.2, 2.2, false},
        {"long over", true, true, 2.2, 9.0, false},
    };
    // Pending while mask differs from seen_mask or now is before focus_input_at. It is not pending
    // with no seen_mask, nor from focus_input_at itself onward: 2.2 at 2.2 is over.
    for (const auto& c : cases) {
        ClientApp app{Platform{}};
        app.seen_mask = c.seen_mask;
        app.mask = c.mask;
        app.focus_input_at = c.focus_input_at;
        EXPECT_EQ(app.input_handoff_pending(c.now), c.pending) << c.what;
    }
}

}  // namespace
}  // namespace orlune
