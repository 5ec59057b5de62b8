/*
 * Checks how the NVDA controller client library is located and bound. Candidate paths come from
 * the program's own folder. find_nvda_entry_points is then driven through the Disk fake: its load
 * callback opens only the paths it holds and records them, and its symbol callback resolves names
 * against that library's export list. Each resolved pointer is the matching export string, so a
 * test can read back which name fills each of the five slots.
 */
#include "windows_speech/nvda_loader.h"

#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orlune {
namespace {

TEST(NvdaLoader, CandidatesAreFullPathsBesideTheProgram) {
    EXPECT_THAT(nvda_library_candidates(L"C:\\Jeux\\Orlune\\orlune.exe"),
                ::testing::ElementsAre(
                    L"C:\\Jeux\\Orlune\\nvdaControllerClient.dll",
                    L"C:\\Jeux\\Orlune\\vendor\\nvda-controller-client\\x64\\nvdaControllerClient.dll"));
    // Without a folder nothing is tried, rather than a name Windows would
    // look up in the working directory.
    EXPECT_TRUE(nvda_library_candidates(L"orlune.exe").empty());
    EXPECT_TRUE(nvda_library_candidates(L"").empty());
}

// Libraries on a pretend disk: path -> entry points they export.
struct Disk {
    std::map<std::wstring, std::vector<std::string>> libraries;
    std::vector<std::wstring> loaded;

    std::optional<std::array<void*, 5>> find(const std::vector<std::wstring>& candidates) {
        return find_nvda_entry_points(
            candidates,
            [this](const std::wstring& path) -> void* {
                auto it = libraries.find(path);
                if (it == libraries.end()) return nullptr;
                loaded.push_back(path);
                // The export vector itself serves as the library handle, and the symbol callback
                // casts it back.
                return &it->second;
            },
            [](void* library, const char* name) -> void* {
                auto& exports = *static_cast<std::vector<std::string>*>(library);
                for (std::string& e : exports) {
                    if (e == name) return &e;
                }
                return nullptr;
            });
    }
};

const std::vector<std::string> kAll(kNvdaEntryPoints.begin(), kNvdaEntryPoints.end());

TEST(NvdaLoader, FirstLibraryThatLoadsDecidesEvenWhenIncomplete) {
    const auto candidates = nvda_library_candidates(L"C:\\O\\orlune.exe");
    Disk disk;
    auto without_braille = kAll;
    // Dropping the last name leaves the first candidate loadable but missing one entry point.
    without_braille.pop_back();
    disk.libraries[candidates[0]] = without_braille;
    disk.libraries[candidates[1]] = kAll;
    EXPECT_EQ(disk.find(candidates), std::nullopt);
    // Only the first path was opened: the library that loads ends the search, and its missing
    // entry point fails the whole lookup rather than falling through to the complete copy.
    EXPECT_THAT(disk.loaded, ::testing::ElementsAre(candidates[0]));
}

TEST(NvdaLoader, VendorCopyServesWhenNoneBesideTheProgram) {
    const auto candidates = nvda_library_candidates(L"C:\\O\\orlune.exe");
    Disk disk;
    disk.libraries[candidates[1]] = kAll;
    auto found = disk.find(candidates);
    ASSERT_TRUE(found);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(*static_cast<std::string*>((*found)[i]), kNvdaEntryPoints[i]);
    }
    EXPECT_EQ(Disk{}.find(candidates), std::nullopt);
}

}  // namespace
}  // namespace orlune
