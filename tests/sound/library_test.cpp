/*
 * Tests how sound files are found. index_dir maps lower-cased file stems in one folder to their
 * files. lower_case folds letters across scripts. parse_sound_dirs_file reads a list of extra
 * folders. user_dirs and shipped_dirs give the folders to search in order, and Library::scan
 * merges them so that a later folder's file replaces an earlier one with the same name.
 * Environment overrides from the test support point the user data folder into a temp folder.
 */
#include <gtest/gtest.h>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "sound/library.h"
#include "sound/lower_case.h"
#include "sound_test_support.h"

namespace orlune::sound {
namespace {

using testing::kUserDataVar;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_text;
namespace fs = std::filesystem;

// Writes a one-byte file, so the file exists and is not empty.
void touch(const fs::path& path) { write_text(path, "x"); }

TEST(IndexDir, KeepsSoundFilesUnderTheirLowerCaseStem) {
    TempDir dir;
    // Extensions match whatever their case (OGG, Flac). The stem is everything before the last
    // dot, so "porte.lourde" is kept whole. Names with no stem, no extension, an empty extension
    // or another extension are skipped. For "cloche", only Cloche.OGG ends up in the map.
    for (const char* name : {"Cloche.OGG", "cloche.mp3", "porte.lourde.ogg", "PAS.Flac", "vent.wav",
                             "ÉPÉE.wav", "readme", ".ogg", "pieces.", "tonnerre.wav.txt"}) {
        touch(dir / path_from_utf8(name));
    }
    fs::create_directories(dir / "sous" );
    touch(dir / "sous" / "cache.ogg");  // subfolders are not visited

    SoundMap map;
    // index_dir adds to the map it is given rather than replacing it.
    index_dir(dir.path(), map);
    SoundMap expected{{"cloche", dir / "Cloche.OGG"},
                      {"porte.lourde", dir / "porte.lourde.ogg"},
                      {"pas", dir / "PAS.Flac"},
                      {"vent", dir / "vent.wav"},
                      {"épée", dir / path_from_utf8("ÉPÉE.wav")}};
    EXPECT_EQ(map, expected);
}

TEST(IndexDir, SkipsNamesThatAreNotUtf8AndUnreadableFolders) {
    TempDir dir;
    touch(dir / "bon.ogg");
#ifdef _WIN32
    // Windows names are UTF-16: a lone surrogate is what cannot become UTF-8.
    touch(dir / (std::wstring(L"mauvais") + wchar_t{0xD800} + L".ogg"));
    touch(dir / (std::wstring(L"ext.og") + wchar_t{0xDC00}));
#else
    // A 0xff byte never appears in UTF-8, so these names cannot be converted. One is bad in the
    // stem, the other in the extension.
    touch(dir / "mauvais\xff.ogg");
    touch(dir / "ext.og\xff");
#endif
    SoundMap map;
    index_dir(dir.path(), map);
    // A missing folder adds nothing and does not throw.
    index_dir(dir / "absent", map);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_TRUE(map.contains("bon"));

#ifndef _WIN32
    if (::geteuid() != 0) {  // root reads every folder
        fs::create_directories(dir / "ferme");
        touch(dir / "ferme" / "secret.ogg");
        ::chmod((dir / "ferme").c_str(), 0);
        index_dir(dir / "ferme", map);
        EXPECT_EQ(map.size(), 1u);
    }
#endif
}

TEST(LowerCase, FoldsLettersOfTheCommonScripts) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Worked examples: the last Σ of "ΘΕΌΣ" becomes the final form ς, while the one in "ΣΑΣ"
    // becomes σ. İ becomes i followed by a combining dot. ẞ becomes ß. An invalid 0xff byte passes
    // through unchanged while the letter after it still folds. Full-width Latin letters fold too.
    const Case cases[] = {
        {"CLOCHE", "cloche"},   {"ÉTÉ À L'ÎLE", "été à l'île"}, {"ŒUF ÇA Ÿ", "œuf ça ÿ"},
        {"ŁÓDŹ ŠŤ", "łódź šť"}, {"ΘΕΌΣ ΣΑΣ", "θεός σας"},               {"ЗИМА Ё", "зима ё"},
        {"İ", "i\xCC\x87"},      {"ẞ", "ß"},                    {"a\xff" "B", "a\xff" "b"},
        {"１２Ａ", "１２ａ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lower_case(c.in), c.out) << c.in;
    }
}

TEST(SoundDirsFile, ListsFoldersSkippingCommentsAndBlanks) {
    // CRLF and surrounding spaces or tabs are trimmed. Blank lines and lines starting with '#',
    // even indented ones, are dropped. Inner spaces and relative paths are kept as written.
    EXPECT_EQ(parse_sound_dirs_file("# ancien\n\n   D:\\Sons  \r\n"),
              std::vector<fs::path>{fs::path("D:\\Sons")});
    EXPECT_EQ(parse_sound_dirs_file("/a\n  # non\nrelatif/b\n\t/c d \n"),
              (std::vector<fs::path>{"/a", "relatif/b", "/c d"}));
    // A single byte that is not UTF-8 makes the whole file count as empty.
    EXPECT_TRUE(parse_sound_dirs_file("/a\n/b\xff\n").empty());  // not UTF-8: ignored whole
}

class UserFolders : public ::testing::Test {
protected:
    TempDir data;
    // For the fixture's lifetime, the user data variable points at the temp folder. base is the
    // Orlune folder under it.
    ScopedEnv user_data{kUserDataVar, data.path().string()};
    fs::path base = data / "Orlune";
};

TEST_F(UserFolders, AreTheSonsFolderThenTheListedOnes) {
    // Without a list file there is only the sons folder. With one, the listed folders follow it in
    // file order.
    EXPECT_EQ(user_dirs(), std::vector<fs::path>{base / "sons"});
    write_text(base / "dossiers-sons.txt", "# ancien\n\n  /srv/sons  \nmes sons\n");
    EXPECT_EQ(user_dirs(), (std::vector<fs::path>{base / "sons", "/srv/sons", "mes sons"}));
}

#ifndef _WIN32
TEST_F(UserFolders, FallBackToHomeAndVanishWithoutOne) {
    // Without XDG_DATA_HOME, HOME/.local/share is used. Without HOME there are no user folders,
    // and so no local sounds.
    ScopedEnv no_xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", data.path().string());
    EXPECT_EQ(user_dirs(), std::vector<fs::path>{data / ".local/share/Orlune/sons"});
    ScopedEnv no_home("HOME", std::nullopt);
    EXPECT_TRUE(user_dirs().empty());
    EXPECT_TRUE(local_sound_names().empty());
}
#endif

TEST_F(UserFolders, LaterFoldersWinAndThePlayersHideTheShipped) {
    TempDir shipped_a, shipped_b, listed_a, listed_b;
    touch(shipped_a / "cloche.wav");
    touch(shipped_a / "porte.ogg");
    touch(shipped_b / "cloche.ogg");
    touch(shipped_b / "vent.ogg");
    touch(base / "sons" / "vent.flac");
    touch(base / "sons" / "pas.wav");
    touch(listed_a / "pas.ogg");
    touch(listed_b / "pas.flac");
    write_text(base / "dossiers-sons.txt",
               listed_a.path().string() + "\n" + listed_b.path().string() + "\n");

    // Search order is shipped_a, shipped_b, then the user sons folder, then listed_a and listed_b,
    // and a later file wins. So cloche comes from shipped_b, vent from the user sons folder and
    // pas from listed_b, whatever the extension.
    const Library library = Library::scan({shipped_a.path(), shipped_b.path()}, user_dirs());
    EXPECT_EQ(library.find("cloche"), shipped_b / "cloche.ogg");
    EXPECT_EQ(library.find("porte"), shipped_a / "porte.ogg");
    EXPECT_EQ(library.find("vent"), base / "sons" / "vent.flac");
    EXPECT_EQ(library.find("pas"), listed_b / "pas.flac");
    EXPECT_EQ(library.find("Cloche"), std::nullopt);  // names are looked up as given
    EXPECT_EQ(library.find("absent"), std::nullopt);

    // Only names found in the user folders are listed; shipped-only ones such as cloche and porte
    // are not.
    EXPECT_EQ(local_sound_names(), (std::vector<std::string>{"pas", "vent"}));
}

TEST_F(UserFolders, LocalNamesAreSortedByBytes) {
    for (const char* name : {"zèbre.ogg", "Zoo.wav", "éclair.ogg", "abeille.flac", "b.ogg"}) {
        touch(base / "sons" / path_from_utf8(name));
    }
    // Byte order: "zoo", lower-cased from Zoo, sorts before "zèbre" because 'o' (0x6F) is below
    // 0xC3, the first byte of è. Names starting with é come after all ASCII ones.
    EXPECT_EQ(local_sound_names(),
              (std::vector<std::string>{"abeille", "b", "zoo", "zèbre", "éclair"}));
}

TEST(ShippedFolders, AreBesideTheProgramThenUnderTheWorkingDirectory) {
    const auto dirs = shipped_dirs();
    // Exactly two shipped folders, in this order.
    ASSERT_EQ(dirs.size(), 2u);
#ifdef _WIN32
    wchar_t exe[MAX_PATH];
    ASSERT_GT(::GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
    EXPECT_EQ(dirs[0], fs::path(exe).parent_path() / "sons");
#else
    // Off Windows, the program's folder is found from /proc/self/exe.
    EXPECT_EQ(dirs[0], fs::canonical("/proc/self/exe").parent_path() / "sons");
#endif
    // The second folder is relative, so it depends on the working directory.
    EXPECT_EQ(dirs[1], fs::path("assets/sons"));
}

}  // namespace
}  // namespace orlune::sound
