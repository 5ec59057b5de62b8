// The voice list kept between runs: read back whole and in order for what
// produced it, and for nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "speech/voice_list_cache.h"

namespace orlune {
namespace {

// A key is a module name and a server version; a change in either makes a kept list unusable.
const VoiceListKey kKey{"espeak-ng", "0.11.4"};

TEST(VoiceListCache, ReadsBackOnlyAWholeListForTheSameModuleAndServer) {
    // The names carry accents, a plus and a space, all of which must come back unchanged.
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
    // Any mismatch or damage gives nullopt, never a partial list.
    for (const auto& c : cases) EXPECT_EQ(read_voice_list(c.text, c.key), c.names) << c.what;
}

TEST(VoiceListCache, FileReplacedWholeAndNamesThatBreakLinesRefused) {
    // The folder is named with gtest's random seed and cleared first in case an earlier run left
    // it.
    const auto dir = std::filesystem::temp_directory_path() / ("orlune-voix-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    const auto file = dir / "Orlune" / "voix.txt";
    EXPECT_EQ(load_voice_list(file, kKey), std::nullopt) << "no file yet";
    // The Orlune subfolder does not exist yet, so saving must create it.
    ASSERT_TRUE(save_voice_list(file, kKey, {"a", "b"}));
    ASSERT_TRUE(save_voice_list(file, kKey, {"c"}));
    EXPECT_EQ(load_voice_list(file, kKey), (std::vector<std::string>{"c"}));
    // A name that would break a line makes the save fail, and the file on disk stays as it was.
    EXPECT_FALSE(save_voice_list(file, kKey, {"d", "e\nvoix 1"}));
    EXPECT_EQ(load_voice_list(file, kKey), (std::vector<std::string>{"c"})) << "the old list stays";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orlune
