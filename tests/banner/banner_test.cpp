// The top bar's facts, sizes and places, and its clock, without a window.
#include <gtest/gtest.h>

#include <memory>

#include "app/banner/banner_facts.h"
#include "app/banner/banner_layout.h"
#include "app/client_app.h"
#include "app/shell/window_shell.h"
#include "common/text.h"

namespace orlune {
namespace {

proto::WorldFacts facts(std::uint32_t players, std::string time, std::string season, std::string weather,
                        std::string server) {
    return proto::WorldFacts{players, std::move(time), std::move(season), std::move(weather), "day",
                             std::move(server)};
}

TEST(BannerFacts, ListsWhatIsSetInItsOrder) {
    struct Case {
        std::optional<proto::WorldFacts> facts;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {std::nullopt, {}},
        {facts(0, "", "", "", ""), {"En ligne : personne pour l'instant", "Client : 0.16.2"}},
        {facts(1, "08h10", "Été", "Ensoleillé", "demo-1.4.0"),
         {"En ligne : 1 aventurier", "Heure en jeu : 08h10", "Météo : Ensoleillé (été)", "Serveur : demo-1.4.0",
          "Client : 0.16.2"}},
        {facts(2, "", "HIVER", "Brumeux", ""), {"En ligne : 2 aventuriers", "Météo : Brumeux (hiver)", "Client : 0.16.2"}},
        // A season without weather shows nothing; weather without a season
        // shows alone.
        {facts(12, "21h00", "Automne", "", ""), {"En ligne : 12 aventuriers", "Heure en jeu : 21h00", "Client : 0.16.2"}},
        {facts(3, "", "", "Pluvieux", "v2"), {"En ligne : 3 aventuriers", "Météo : Pluvieux", "Serveur : v2", "Client : 0.16.2"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        for (const auto& fact : banner_facts(c.facts)) lines.push_back(fact_line(fact));
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(BannerFacts, SpokenWithTheLocalClockAfterTheGameTime) {
    struct Case {
        std::optional<proto::WorldFacts> facts;
        std::optional<LocalTime> clock;
        const char* spoken;
    };
    const LocalTime evening{21, 7, 30.0};
    const Case cases[] = {
        {facts(1, "08h10", "Été", "Ensoleillé", "demo-1.4.0"), evening,
         "En ligne : 1 aventurier\nHeure en jeu : 08h10\nHeure locale : 21h07\nMétéo : Ensoleillé (été)\n"
         "Serveur : demo-1.4.0\nClient : 0.16.2"},
        // No game time: the local clock follows the players online.
        {facts(0, "", "", "Pluvieux", ""), LocalTime{9, 5, 0.0},
         "En ligne : personne pour l'instant\nHeure locale : 09h05\nMétéo : Pluvieux\nClient : 0.16.2"},
        {facts(2, "midi", "", "", ""), std::nullopt, "En ligne : 2 aventuriers\nHeure en jeu : midi\nClient : 0.16.2"},
        {std::nullopt, evening, "Aucune nouvelle du monde pour l'instant.\nHeure locale : 21h07"},
        {std::nullopt, std::nullopt, "Aucune nouvelle du monde pour l'instant."},
    };
    for (const auto& c : cases) EXPECT_EQ(world_facts_spoken(banner_facts(c.facts), c.clock), c.spoken);
}

TEST(BannerFacts, SeasonInLowerCaseWithFrenchLetters) {
    EXPECT_EQ(to_lower_latin("Été"), "été");
    EXPECT_EQ(to_lower_latin("ŒUVRE ÀÇÈÉÊËÎÏÔÙÛÜŸ"), "œuvre àçèéêëîïôùûüÿ");
    EXPECT_EQ(to_lower_latin("Ĺ Ň Ž × 1"), "ĺ ň ž × 1");
}

TEST(BannerLogo, RowsOfOneLengthTwoCellsALetter) {
    for (auto row : kLogoRows) EXPECT_EQ(char_count(row), 6u * 2u + 5u) << row;
}

TEST(BannerLogo, SizeGrowsWithTheBannerAndStaysWithinNineTenthsOfThePanel) {
    struct Case {
        float e, fs, width, w100, size;
    };
    // w100 = 1020 is a 17-cell row of 60-point cells at size 100.
    const Case cases[] = {
        {1.0f, 15.0f, 1280.0f, 1020.0f, 37.5f},             // wanted: 2.5 fs
        {0.0f, 15.0f, 1280.0f, 1020.0f, 13.5f},             // collapsed: 0.9 fs
        {1.0f, 15.0f, 400.0f, 1020.0f, 0.9f * 400 * 100 / 1020},  // the panel limits it
        {1.0f, 15.0f, 50.0f, 1020.0f, 6.0f},                // never below 6
        {1.0f, 15.0f, 800.0f, 0.0f, 37.5f},                 // nothing measured: no division by zero
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(logo_size(c.e, c.fs, c.width, c.w100), c.size) << c.width;
        if (c.size > 6.0f && c.w100 > 0) {
            EXPECT_LE(c.w100 * c.size / 100, 0.9f * c.width + 1e-3f);
        }
    }
}

FactsColumnInput column_input(float right, std::size_t n) {
    FactsColumnInput in;
    in.panel_left = 0.0f;
    in.panel_right = right;
    in.top = 10.0f;
    in.e = 1.0f;
    in.fs = 15.0f;
    in.item_spacing_y = 4.0f;
    in.logo_row_width = 600.0f;
    in.logo_row_height = 37.5f;
    in.fact_width = 250.0f;
    in.fact_line_height = 12.75f;
    in.facts = n;
    return in;
}

TEST(BannerFactsColumn, BesideTheLogoOnlyWhenItFits) {
    // x = centre + 300 + 45; it fits when x + 250 + 8 <= right.
    struct Case {
        float right;
        std::size_t facts;
        float e;
        bool beside;
    };
    const Case cases[] = {
        {1206.0f, 5, 1.0f, true},   // 603 + 345 + 258 = 1206: just fits
        {1205.0f, 5, 1.0f, false},  // one point short: under the logo
        {1280.0f, 0, 1.0f, false},  // no facts, no column
        {1280.0f, 5, 0.02f, false},  // folding away
        {1280.0f, 5, 0.03f, true},
    };
    for (const auto& c : cases) {
        auto in = column_input(c.right, c.facts);
        in.e = c.e;
        EXPECT_EQ(plan_facts_column(in).has_value(), c.beside) << c.right << " " << c.facts << " " << c.e;
    }
}

TEST(BannerFactsColumn, CentredOnTheThreeLogoRows) {
    const auto column = plan_facts_column(column_input(1280.0f, 3));
    ASSERT_TRUE(column);
    EXPECT_FLOAT_EQ(column->x, 640.0f + 300.0f + 45.0f);
    EXPECT_FLOAT_EQ(column->line_step, 14.75f);
    // Logo: 2 × 4 + 3 × 37.5 = 120.5; block: 3 × 14.75 − 2 = 42.25.
    EXPECT_FLOAT_EQ(column->first_top, 10.0f + 4.0f + (120.5f - 42.25f) / 2);
    // A column taller than the logo starts at the top.
    auto tall = column_input(1280.0f, 12);
    tall.logo_row_height = 10.0f;
    EXPECT_FLOAT_EQ(plan_facts_column(tall)->first_top, 14.0f);
}

TEST(BannerHeader, MarginAndCentreLine) {
    struct Case {
        ScreenMode mode;
        float e, row, margin;
    };
    const Case cases[] = {
        {ScreenMode::Welcome, 1.0f, 37.5f, 4.0f},
        {ScreenMode::Centered, 1.0f, 37.5f, 4.0f},
        // Collapsed: the row is centred on the 1.5 fs high button.
        {ScreenMode::Full, 0.0f, 15.0f, (22.5f - 15.0f) / 2 + 2},
    };
    for (const auto& c : cases) {
        const HeaderLine line = header_line(c.mode, c.e, 15.0f, c.row);
        EXPECT_FLOAT_EQ(line.margin, c.margin);
        EXPECT_FLOAT_EQ(line.centre, c.margin + c.row / 2);
    }
    // The button spans centre ± 0.75 fs: from 2 points below the top.
    EXPECT_FLOAT_EQ(header_line(ScreenMode::Full, 0.0f, 15.0f, 15.0f).centre - 0.75f * 15.0f, 2.0f);
}

TEST(BannerClock, TextAndDayPhaseIcon) {
    EXPECT_EQ(local_clock_text(21, 7), "21h07 IRL");
    EXPECT_EQ(local_clock_text(0, 0), "00h00 IRL");
    struct Case {
        const char* cycle;
        std::optional<DayPhaseIcon> icon;
    };
    const Case cases[] = {
        {"day", DayPhaseIcon{0xEABD, FontFamily::Icons, Color{255, 186, 25, 255}}},
        {"dawn", DayPhaseIcon{0xEABE, FontFamily::Icons, Color{252, 152, 3, 255}}},
        {"dusk", DayPhaseIcon{0xEABE, FontFamily::Icons, Color{252, 152, 3, 255}}},
        {"night", DayPhaseIcon{0x1F319, FontFamily::Icons, Color{192, 200, 208, 255}}},
        {"Day", std::nullopt},
        {"", std::nullopt},
        {"eclipse", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(day_phase_icon(c.cycle), c.icon) << c.cycle;
}

TEST(BannerButton, TextStaysReadableOnTheDarkFillWhateverTheTheme) {
    const Color fill{16, 20, 19, 255};
    // The default light text keeps its colour and alpha.
    EXPECT_EQ(readable_on(Color{224, 224, 224, 179}, fill), (Color{224, 224, 224, 179}));
    // A light theme's dark text would vanish: a light grey, same alpha.
    EXPECT_EQ(readable_on(Color{32, 32, 32, 179}, fill), (Color{224, 224, 224, 179}));
}

class DelayShell : public WindowShell {
public:
    void request_repaint() override { ++repaints; }
    void request_repaint_after(double seconds) override { delays.push_back(seconds); }
    void set_title(const std::string&) override {}
    void apply_visuals(Color, Color) override {}
    int repaints = 0;
    std::vector<double> delays;
};

TEST(BannerClock, AsksForOneFrameWhenTheMinuteTurns) {
    auto shell = std::make_shared<DelayShell>();
    Platform platform;
    platform.shell = shell;
    LocalTime now{21, 6, 42.25};
    platform.local_time = [&] { return now; };
    ClientApp app(std::move(platform));

    auto clock = app.banner_clock();
    ASSERT_TRUE(clock);
    EXPECT_EQ(local_clock_text(clock->hour, clock->minute), "21h06 IRL");
    ASSERT_EQ(shell->delays.size(), 1u);
    EXPECT_DOUBLE_EQ(shell->delays[0], 17.75);
    EXPECT_EQ(shell->repaints, 0);  // nothing at once: an idle window sleeps

    // The frame that delay brings reads the new minute.
    now = LocalTime{21, 7, 0.0};
    EXPECT_EQ(local_clock_text(app.banner_clock()->hour, app.banner_clock()->minute), "21h07 IRL");
    EXPECT_DOUBLE_EQ(shell->delays.back(), 60.0);
    // Read a hair late, or at a leap second, it still waits for a later turn.
    now = LocalTime{21, 7, 60.5};
    app.banner_clock();
    EXPECT_GT(shell->delays.back(), 0.0);
}

TEST(BannerClock, NoClockWithoutOne) {
    ClientApp app(Platform{});
    EXPECT_FALSE(app.banner_clock());
}

}  // namespace
}  // namespace orlune
