// What the player hears on asking: a news page turned, the world facts key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/client_app.h"
#include "frame_harness.h"
#include "speech/native_speech.h"

namespace orlune {
namespace {

using ::testing::ElementsAre;

std::string news_page(std::uint64_t offset, std::uint64_t total, const std::vector<std::string>& titles) {
    std::string articles;
    for (const auto& title : titles) {
        if (!articles.empty()) articles += ",";
        articles += R"({"date":"2026-03-07","title":")" + title + R"(","body":"…"})";
    }
    return R"(&CMD{"op":"news","articles":[)" + articles + R"(],"offset":)" + std::to_string(offset) +
           R"(,"total":)" + std::to_string(total) + "}";
}

TEST(NewsPageSpoken, APageAskedForIsAnnouncedWhenItArrives) {
    Harness h;
    h.app.screen_reader = true;
    // The page every connection starts with is not a page turned.
    h.app.process_text(news_page(0, 30, {"Le port rouvre", "Deux"}), 0.0);
    h.frame(1100);
    EXPECT_TRUE(h.app.announcements.empty());

    h.app.ask_news_page(10);
    EXPECT_THAT(h.take("news"), ElementsAre(R"({"op":"news","offset":10})"));
    h.frame(1100);
    EXPECT_TRUE(h.app.announcements.empty());  // nothing before the page is there
    h.app.process_text(news_page(10, 30, {"Tempête au large", "Deux", "Trois"}), 0.1);
    h.frame(1100);
    EXPECT_THAT(h.app.announcements, ElementsAre("Articles 11 à 13 sur 30. Tempête au large"));

    // Once: a later page nobody asked for is not announced.
    h.app.announcements.clear();
    h.frame(1100);
    h.app.process_text(news_page(0, 30, {"Le port rouvre"}), 0.2);
    h.frame(1100);
    EXPECT_TRUE(h.app.announcements.empty());
}

TEST(WorldFactsKey, F2SpeaksTheFactsAndBothClocksAtOnce) {
    Harness h;
    h.app.screen_reader = true;
    h.app.platform.local_time = [] { return LocalTime{21, 7, 12.0}; };
    h.app.world_facts = proto::WorldFacts{12, "14h, marée haute", "Automne", "pluie", "day", "1.4.0"};
    auto plan = h.frame(800, {KeyEvent{Key::F2, true}});
    EXPECT_TRUE(h.last_input.keys[0].consumed);
    h.app.update_after_panels(plan);
    // Asked for: it cuts what was being said (the assertive slots; the
    // polite ones hold the welcome screen's state).
    const auto& live = h.app.native_speech->live_texts();
    EXPECT_EQ(live[2],
              "En ligne : 12 aventuriers\nHeure en jeu : 14h, marée haute\nHeure locale : 21h07\n"
              "Météo : pluie (automne)\nServeur : 1.4.0\nClient : 0.16.2");
    EXPECT_EQ(live[3], "");
}

}  // namespace
}  // namespace orlune
