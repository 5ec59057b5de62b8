#include <gtest/gtest.h>

#include <vector>

#include "app/client_app.h"
#include "app/shell/window_shell.h"

namespace orlune {
namespace {

struct RecordingShell : WindowShell {
    int repaints = 0;
    void request_repaint() override { ++repaints; }
    void request_repaint_after(double) override {}
    void set_title(const std::string&) override {}
    void apply_visuals(Color) override {}
};

TEST(MaskFocus, ChangeHandsFocusBackAfterAFifthOfASecond) {
    auto shell = std::make_shared<RecordingShell>();
    Platform platform;
    platform.shell = shell;
    ClientApp app(std::move(platform));
    app.mask_focus_step(1.0);  // first frame only remembers
    EXPECT_EQ(app.seen_mask, false);
    EXPECT_FALSE(app.focus_input_at);

    app.mask = true;
    app.mask_focus_step(2.0);
    ASSERT_TRUE(app.focus_input_at);
    EXPECT_DOUBLE_EQ(*app.focus_input_at, 2.2);
    EXPECT_EQ(shell->repaints, 1);

    app.focus_input_at.reset();
    app.mask_focus_step(3.0);  // unchanged: nothing
    EXPECT_FALSE(app.focus_input_at);

    app.mask = false;
    app.mask_focus_step(4.0);
    EXPECT_DOUBLE_EQ(app.focus_input_at.value_or(0), 4.2);
    EXPECT_EQ(shell->repaints, 2);
}

}  // namespace
}  // namespace orlune
