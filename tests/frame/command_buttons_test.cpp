// The narrow window's command buttons: their table, widths and actions.
#include <gtest/gtest.h>

#include <string_view>

#include "app/commands/command_buttons.h"
#include "common/text.h"
#include "frame_harness.h"

namespace orlune {
namespace {

TEST(CommandButtons, WidthsFollowTheRoomLeftBesideThePad) {
    struct Case {
        float available, block, button;
        int per_line;
    };
    const Case cases[] = {
        {500.0f, 348.0f, 340.0f / 3, 3},
        {300.0f, 148.0f, 140.0f / 3, 3},
        {250.0f, 98.0f, 44.0f, 2},  // 44 + 4 + 44 = 92 fits, a third does not
        {100.0f, 0.0f, 44.0f, 1},
    };
    for (const auto& c : cases) {
        const auto row = button_row_layout(c.available);
        EXPECT_FLOAT_EQ(row.block_width, c.block) << c.available;
        EXPECT_FLOAT_EQ(row.button_width, c.button) << c.available;
        EXPECT_EQ(row.per_line, c.per_line) << c.available;
        EXPECT_FLOAT_EQ(row.gap, 4.0f);
    }
}

TEST(CommandButtons, AllTenShowWithoutScrollingAndNoLabelIsCut) {
    // "Répondre…" in the buttons' font at 15 points, with the margins: about
    // 71 points; at 22 points about 100.
    struct Case {
        float available, widest_label;
        int per_line;
        float height;
    };
    const Case cases[] = {
        {464.0f, 71.0f, 4, 128.0f},   // the smallest window: three lines of four fill the pad's height
        {683.0f, 71.0f, 4, 128.0f},   // just under the wide layout
        {464.0f, 100.0f, 3, 172.0f},  // a large font: four lines, the block grows, nothing scrolls
        {250.0f, 71.0f, 1, 436.0f},   // narrower than any window: one to a line, still all shown
    };
    for (const auto& c : cases) {
        const float block = button_row_layout(c.available).block_width;
        const CommandGrid grid = command_grid(block, c.widest_label);
        EXPECT_EQ(grid.per_line, c.per_line) << c.available;
        EXPECT_FLOAT_EQ(grid.height, c.height) << c.available;
        // Every label fits its button; every line fits the block.
        EXPECT_GE(grid.button_width, c.widest_label) << c.available;
        const int lines = (static_cast<int>(kCommandButtons.size()) + grid.per_line - 1) / grid.per_line;
        EXPECT_LE(lines * kButtonHeight + (lines - 1) * kButtonSpacing, grid.height) << c.available;
        EXPECT_LE(grid.per_line * grid.button_width + (grid.per_line - 1) * kButtonSpacing, block + 0.01f)
            << c.available;
    }
}

TEST(CommandButtons, FillLabelsEndWithOneEllipsisAndTheirTextsWithASpace) {
    for (const auto& button : kCommandButtons) {
        const std::string_view label = button.label;
        const std::string_view text = button.text;
        if (button.kind == ButtonKind::Fill) {
            EXPECT_TRUE(label.ends_with("…")) << label;
            EXPECT_FALSE(label.ends_with("...")) << label;
            EXPECT_TRUE(text.ends_with(" ") && !text.ends_with("  ")) << label;
        } else {
            EXPECT_FALSE(label.ends_with("…")) << label;
            EXPECT_EQ(trim(text), text) << label;
        }
    }
    // The pad's two empty slots keep their places.
    EXPECT_FALSE(kDirectionPad[0][2]);
    EXPECT_FALSE(kDirectionPad[2][2]);
    EXPECT_STREQ(spoken_label(*kDirectionPad[0][1]), "Nord");
    EXPECT_STREQ(spoken_label(*kDirectionPad[1][1]), "Voir");
}

TEST(CommandButtons, FillWaitsInTheInputLineAndSendGoesAtOnce) {
    Harness h;
    h.app.in_game = true;
    h.app.prompt = "PV 42";
    FramePlan plan = h.frame(600);
    ASSERT_EQ(plan.panels.mode, ScreenMode::Full);
    h.take("");

    h.app.input = "vieux texte";
    h.app.apply_button_action(ButtonAction{ButtonKind::Fill, "say "}, plan);
    EXPECT_EQ(h.app.input, "say ");
    EXPECT_TRUE(plan.input_replaced);  // the caret goes after the space
    EXPECT_TRUE(plan.focus_input);
    EXPECT_TRUE(h.sender->sent.empty());

    FramePlan next = h.frame(600);
    h.app.apply_button_action(ButtonAction{ButtonKind::Send, "sac"}, next);
    EXPECT_EQ(h.sender->sent, std::vector<std::string>{"sac"});
    EXPECT_EQ(h.app.input, "say ");  // the line being typed stays
    EXPECT_FALSE(next.focus_input);
}

TEST(CommandButtons, EscapeLeadsToThemOnlyInANarrowGameWindow) {
    struct Case {
        float width;
        const char* prompt;
        bool taken;
    };
    const Case cases[] = {{600, "PV 42", true}, {800, "PV 42", false}, {600, "", false}};
    for (const auto& c : cases) {
        Harness h;
        h.app.in_game = true;
        h.app.prompt = c.prompt;
        FrameInput input;
        input.width = c.width;
        input.input_field_focused = true;
        input.keys = {KeyEvent{Key::Escape, true, false, false, false, false}};
        EXPECT_EQ(h.app.update_before_panels(input).buttons_escape, c.taken) << c.width << " " << c.prompt;
    }
}

}  // namespace
}  // namespace orlune
