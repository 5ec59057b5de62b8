// The voice list kept between runs: read back whole and in order for what
// produced it, and for nothing else.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "speech/voice_list_cache.h"

namespace orlune {
namespace {

const VoiceListKey kKey{"espeak-ng", "0.11.4"};

TEST(VoiceListCache, ReadsBackOnlyAWholeListForTheSameModuleAndServer) {
    const std::vector<std::string> names{"French (France)", "fr+Annie", "Zoé", "fr-be+klatt 2", "Amélie"};
    const std::string text = write_voice_list(kKey, names);
    struct Case {
        const char* what;
        std::string text;
        VoiceListKey key;
        std::optional<std::vector<std::string>> names;
    };
    const Case cases[] = {
        {"same module and server: as written, in order", text, kKey, names},
        {"an empty list is a list", write_voice_list(kKey, {}), kKey, std::vector<std::string>{}},
        {"another module", text, {"rhvoice", "0.11.4"}, std::nullopt},
        {"another server version", text, {"espeak-ng", "0.11.5"}, std::nullopt},
        {"cut short", text.substr(0, text.size() - 4), kKey, std::nullopt},
        {"a line lost", text.substr(0, text.find("Zoé")) + text.substr(text.find("fr-be")), kKey, std::nullopt},
        {"not a list", "bonjour\n", kKey, std::nullopt},
        {"empty file", "", kKey, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read_voice_list(c.text, c.key), c.names) << c.what;
}

TEST(VoiceListCache, FileReplacedWholeAndNamesThatBreakLinesRefused) {
    const auto dir = std::filesystem::temp_directory_path() / ("orlune-voix-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    const auto file = dir / "Orlune" / "voix.txt";
    EXPECT_EQ(load_voice_list(file, kKey), std::nullopt) << "no file yet";
    ASSERT_TRUE(save_voice_list(file, kKey, {"a", "b"}));
    ASSERT_TRUE(save_voice_list(file, kKey, {"c"}));
    EXPECT_EQ(load_voice_list(file, kKey), (std::vector<std::string>{"c"}));
    EXPECT_FALSE(save_voice_list(file, kKey, {"d", "e\nvoix 1"}));
    EXPECT_EQ(load_voice_list(file, kKey), (std::vector<std::string>{"c"})) << "the old list stays";
    std::filesystem::remove_all(dir);
}


TEST(VoiceListCache, StampReadBackAndTheFirstFormStillServed) {
    const VoiceListStamp stamp{"9f3a", 1765900000};
    const std::vector<std::string> names{"fr+Annie", "Zoé"};
    EXPECT_EQ(read_kept_voice_list(write_voice_list(kKey, names, stamp), kKey), (KeptVoiceList{names, stamp}));
    // Kept by the previous version: served at once, with no stamp, so listed again once idle.
    const std::string first = "orlune liste de voix 1\nmodule espeak-ng\nserveur 0.11.4\nvoix 2\nfr+Annie\nZoé\nfin\n";
    EXPECT_EQ(read_kept_voice_list(first, kKey), (KeptVoiceList{names, {}}));
    std::string bad_time = write_voice_list(kKey, names, stamp);
    bad_time.replace(bad_time.find("1765900000"), 10, "17659x0000");
    EXPECT_EQ(read_kept_voice_list(bad_time, kKey), std::nullopt) << "a stamp that does not read";
}

TEST(VoiceListCache, ListedAgainOnlyWhenThePlacesChangedOrADayWentBy) {
    const std::int64_t now = 1765900000;
    struct Case {
        const char* what;
        VoiceListStamp kept;
        bool current;
    };
    const Case cases[] = {
        {"same places, an hour ago", {"abc", now - 3600}, true},
        {"same places, just now", {"abc", now}, true},
        {"another print: a place changed", {"abd", now - 3600}, false},
        {"a day ago", {"abc", now - kVoiceListMaxAge}, false},
        {"listed in the future: the clock went back", {"abc", now + 60}, false},
        {"no stamp (the first form)", {"", now}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(voice_list_current(c.kept, {"abc", now}), c.current) << c.what;
}

TEST(VoiceListCache, SourcesPrintFollowsThePlacesTimesAndWhichExist) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("orlune-sources-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    const auto voices = dir / "voices";
    const auto later = dir / "autres";
    std::filesystem::create_directories(voices);
    const std::string first = voice_sources_print({voices, later});
    EXPECT_EQ(voice_sources_print({voices, later}), first) << "nothing changed";
    std::filesystem::last_write_time(voices, std::filesystem::last_write_time(voices) + std::chrono::seconds(5));
    const std::string touched = voice_sources_print({voices, later});
    EXPECT_NE(touched, first) << "a folder's time changed";
    std::filesystem::create_directories(later);
    EXPECT_NE(voice_sources_print({voices, later}), touched) << "a place that was absent appeared";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orlune
