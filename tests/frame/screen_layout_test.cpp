/*
 * Tests the pure layout choices a frame makes from its width and the app's state. Those choices
 * are the screen mode, compact layout, which panels and map views appear, and how far side panels
 * shrink before the journal keeps its minimum columns. Each test builds a ClientApp with a default
 * Platform and calls the layout functions directly, without running a frame.
 */
#include <gtest/gtest.h>

#include "app/client_app.h"
#include "app/frame/screen_layout.h"
#include "app/journal/journal_layout.h"

namespace orlune {
namespace {

// Out of game is Welcome; in game, a prompt of only whitespace gives Centered and any other prompt
// gives Full.
TEST(ScreenMode, FollowsGameAndPrompt) {
    EXPECT_EQ(screen_mode_of(false, "> "), ScreenMode::Welcome);
    EXPECT_EQ(screen_mode_of(true, " \n\t"), ScreenMode::Centered);
    EXPECT_EQ(screen_mode_of(true, "PV 10/10"), ScreenMode::Full);
}

// Compact below a width of 700, including the fractional 699.5, and never with a screen reader,
// even at 300.
TEST(ScreenLayout, CompactBelowSevenHundredUnlessScreenReader) {
    struct Case {
        bool screen_reader;
        float width;
        bool compact;
    };
    for (auto c : {Case{false, 700, false}, Case{false, 699, true}, Case{false, 699.5f, true}, Case{true, 300, false}}) {
        EXPECT_EQ(is_compact(c.screen_reader, c.width), c.compact) << c.width;
    }
}

// The news panel needs the Welcome mode, at least one article and a width of 1060 or more.
TEST(ScreenLayout, NewsPanelFromTenSixtyOnWelcomeWithNews) {
    ClientApp app(Platform{});
    EXPECT_FALSE(plan_panels(app, ScreenMode::Welcome, 2000).news_panel);  // no articles
    app.news.push_back({"2026-01-02", "Titre", "Corps", std::nullopt, std::nullopt});
    EXPECT_TRUE(plan_panels(app, ScreenMode::Welcome, 1060).news_panel);
    EXPECT_FALSE(plan_panels(app, ScreenMode::Welcome, 1059).news_panel);
    EXPECT_FALSE(plan_panels(app, ScreenMode::Full, 1500).news_panel);
}

// Full mode at 1024 shows the top bar, both side panels and the bottom panel. Centered keeps only
// the top bar and bottom panel, and Welcome has no bottom panel.
TEST(ScreenLayout, PanelsByModeCompactAndScreenReader) {
    ClientApp app(Platform{});
    auto full = plan_panels(app, ScreenMode::Full, 1024);
    EXPECT_TRUE(full.top_bar && full.left_panel && full.right_panel && full.bottom_panel);
    EXPECT_EQ(full.e, 0.0f);

    auto centered = plan_panels(app, ScreenMode::Centered, 1024);
    EXPECT_TRUE(centered.top_bar && centered.bottom_panel);
    EXPECT_FALSE(centered.left_panel || centered.right_panel);
    EXPECT_EQ(centered.e, 1.0f);

    auto welcome = plan_panels(app, ScreenMode::Welcome, 1024);
    EXPECT_FALSE(welcome.bottom_panel);

    // Compact drops both side panels but keeps the bottom panel.
    app.compact = true;
    auto compact = plan_panels(app, ScreenMode::Full, 650);
    EXPECT_FALSE(compact.left_panel || compact.right_panel);
    EXPECT_TRUE(compact.bottom_panel);

    app.compact = false;
    // With a screen reader the top bar, side panels and map window all go, even with rooms and the
    // map floating.
    app.screen_reader = true;
    app.map_floating = true;
    app.map.rooms.push_back({});
    auto reader = plan_panels(app, ScreenMode::Full, 1024);
    EXPECT_FALSE(reader.top_bar || reader.left_panel || reader.right_panel || reader.map_window);
}

TEST(ScreenLayout, TheJournalKeepsSixtyCharactersBesideTheSidePanels) {
    // A space of the monospace font at 15 points as the toolkit draws it
    // (DejaVu Sans Mono), and the central panel's margins and scroll bar.
    const float space = 7.76f;
    const float chrome = 30.0f;
    // The minimum journal width follows from the width of one space and the fixed chrome around
    // the text.
    const float journal_min = journal_min_width(space, chrome);
    struct Case {
        float window;
        bool left, right, map_strip;
    };
    const Case cases[] = {
        {1600, true, true, true}, {1280, true, true, true}, {1024, true, true, true},
        {800, true, false, true}, {760, true, false, true}, {720, true, false, true}, {700, false, false, false},
    };
    // At each width, fit_side_panels narrows or drops the side panels so that the columns left for
    // the journal reach kJournalMinColumns. Each kept panel stays between its minimum and full
    // width. From 800 down to 720 the right panel goes first, and at 700 both panels and the map
    // strip go.
    for (const auto& c : cases) {
        ClientApp app(Platform{});
        app.map.rooms.push_back({});
        app.compact = is_compact(false, c.window);
        PanelPlan plan = plan_panels(app, ScreenMode::Full, c.window);
        fit_side_panels(plan, c.window, journal_min);
        EXPECT_EQ(plan.left_panel, c.left) << c.window;
        EXPECT_EQ(plan.right_panel, c.right) << c.window;
        EXPECT_EQ(plan.map_strip, c.map_strip) << c.window;
        const float left = plan.left_panel ? plan.left_width : 0.0f;
        const float right = plan.right_panel ? plan.right_width : 0.0f;
        if (plan.left_panel) {
            EXPECT_GE(left, kLeftPanelMinWidth) << c.window;
        }
        if (plan.right_panel) {
            EXPECT_GE(right, kRightPanelMinWidth) << c.window;
        }
        EXPECT_LE(left, kLeftPanelWidth);
        EXPECT_LE(right, kRightPanelWidth);
        // What the journal view measures in the space left to it.
        const auto columns = text_columns_for(c.window - left - right - chrome, space);
        ASSERT_TRUE(columns.has_value());
        EXPECT_GE(*columns, kJournalMinColumns) << c.window;
    }
    // A wide window gives the panels their full widths.
    ClientApp app(Platform{});
    // No rooms here, and 1600 leaves enough room that neither panel is narrowed.
    PanelPlan wide = plan_panels(app, ScreenMode::Full, 1600);
    fit_side_panels(wide, 1600, journal_min);
    EXPECT_EQ(wide.left_width, kLeftPanelWidth);
    EXPECT_EQ(wide.right_width, kRightPanelWidth);
}

// With rooms the map shows as a strip, unless it floats, when it moves to its own window instead.
TEST(ScreenLayout, MapStripOrWindow) {
    ClientApp app(Platform{});
    app.map.rooms.push_back({});
    EXPECT_TRUE(plan_panels(app, ScreenMode::Full, 1024).map_strip);
    app.map_floating = true;
    auto floating = plan_panels(app, ScreenMode::Full, 1024);
    EXPECT_FALSE(floating.map_strip);
    EXPECT_TRUE(floating.map_window);
}

// map_window_shown needs rooms, a floating map and a non-compact layout.
TEST(ScreenLayout, TheMapWindowGoesWithTheRoomsAndTheWideWindow) {
    ClientApp app(Platform{});
    app.map.rooms.push_back({});
    app.map_floating = true;
    EXPECT_TRUE(map_window_shown(app));
    app.compact = true;
    EXPECT_FALSE(map_window_shown(app));
    app.compact = false;
    // Read again after a session's end in the same frame: no empty window.
    app.end_session();
    EXPECT_FALSE(map_window_shown(app));
    EXPECT_TRUE(app.map_floating);
}

}  // namespace
}  // namespace orlune
