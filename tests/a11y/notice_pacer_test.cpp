#include "app/a11y/notice_pacer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orlune {
namespace {

using ::testing::ElementsAre;

// What the pacer shows at each time of a session: (time, text shown).
std::vector<std::pair<double, std::string>> shown_until(NoticePacer& pacer, double from, double to) {
    std::vector<std::pair<double, std::string>> shown;
    for (double now = from; now <= to; now += 0.05) {
        while (auto text = pacer.take(now)) shown.emplace_back(now, *text);
    }
    return shown;
}

TEST(NoticePacer, AReplyGoesAtOnceAndAFloodNoFasterThanItIsSpoken) {
    NoticePacer pacer;
    pacer.add({{"Vous dites : « un »", false}}, 10.0);
    ASSERT_EQ(pacer.take(10.0), "Vous dites : « un »");

    // 200 lines of 70 bytes: 14,000 bytes, minutes of speech.
    std::vector<A11yNotice> burst;
    for (int i = 1; i <= 200; ++i) burst.push_back({"Rafale " + std::to_string(i) + std::string(60, '.'), false});
    pacer.add(burst, 10.0);
    const auto shown = shown_until(pacer, 10.0, 40.0);
    ASSERT_FALSE(shown.empty());
    // Never more than a chunk at once, and a chunk only once the screen
    // reader is about done with the last (the reply before included).
    const double rate = NoticePacer::kCharsPerSecond;
    double spoken = 20.0 / rate;
    for (const auto& [at, text] : shown) {
        EXPECT_LE(text.size(), NoticePacer::kChunkBytes);
        EXPECT_GE(at - 10.0, spoken - NoticePacer::kAheadSeconds - 0.06) << at;
        spoken = std::max(spoken, at - 10.0) + static_cast<double>(text.size()) / rate;
    }
    std::size_t bytes = 0;
    for (const auto& [at, text] : shown) bytes += text.size();
    EXPECT_LT(bytes, 14000u);  // still held after 30 s
    EXPECT_THAT(shown.front().second, ::testing::StartsWith("Rafale 1."));
}

TEST(NoticePacer, AKeyPressDropsWhatIsHeldAndTheNextReplyGoesAtOnce) {
    NoticePacer pacer;
    std::vector<A11yNotice> burst(200, A11yNotice{std::string(70, 'x'), false});
    pacer.add(burst, 0.0);
    shown_until(pacer, 0.0, 5.0);
    EXPECT_GT(pacer.key_pressed(5.0), 100u);
    EXPECT_FALSE(pacer.next_at());
    pacer.add({{"Vous dites : « quatre »", false}}, 5.1);
    EXPECT_EQ(pacer.take(5.2), "Vous dites : « quatre »");
}

TEST(NoticePacer, AlarmsTogetherDropWhatWasHeldOnceAndAreAllShownAtOnce) {
    NoticePacer pacer;
    std::vector<A11yNotice> burst(100, A11yNotice{std::string(300, 'x'), false});
    pacer.add(burst, 0.0);
    shown_until(pacer, 0.0, 1.0);
    pacer.add({{"Alerte au beffroi", true}, {"Incendie au port", true}, {"Marée haute", false}}, 1.0);
    // The screen reader was cut: the alarms go at once, all three.
    const auto shown = shown_until(pacer, 1.0, 30.0);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().first, 1.0);
    std::vector<std::string> texts;
    for (const auto& [at, text] : shown) texts.push_back(text);
    EXPECT_THAT(texts, ElementsAre("Alerte au beffroi\nIncendie au port\nMarée haute"));
}

}  // namespace
}  // namespace orlune
