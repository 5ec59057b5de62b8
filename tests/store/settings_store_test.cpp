/*
 * These tests cover SettingsStore, a map of text values saved as one JSON object in which every
 * value is a string. A save replaces the whole file, so a failed save leaves the old file intact
 * and no temporary file behind. Background saves never expose a half-written file, and a plain
 * save made afterwards is the one that lasts. A file that cannot be read loads as an empty store
 * that keeps its path, so the next save overwrites it. Platform calls such as file limits, folder
 * modes and unshared handles are used here only to make writes fail.
 */
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "../fixtures/scoped_env.h"
#include "app/client_app.h"
#include "app/store/settings_store.h"

namespace orlune {
namespace {

namespace fs = std::filesystem;

class TempDir {
public:
    // The folder name comes from two random_device draws, so parallel tests get separate folders.
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("orlune-store-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // Owner permissions are restored first, so a folder a test made read-only can still be
        // removed. Errors are ignored.
        fs::permissions(path_, fs::perms::owner_all, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// This counts only the folder's top-level entries. It is used to show that no temporary file is
// left beside settings.json.
std::size_t entries(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(SettingsStore, HoldsTheClientRecordAfterSave) {
    TempDir dir;
    const auto file = dir.path() / "Orlune" / "settings.json";
    ClientApp app{Platform{}};
    app.news_total = 45;
    app.map_floating = true;

    SettingsStore store(file);
    store.set(kAppStoreKey, write_stored_record(app.stored_record()));
    ASSERT_TRUE(store.save());

    // Each key maps to a JSON string, so the record is escaped inside it. The file uses a
    // two-space indent and ends in a newline.
    EXPECT_EQ(read_file(file), "{\n  \"app\": \"{\\\"news_total\\\":45,\\\"map_floating\\\":true}\"\n}\n");
    const auto record = SettingsStore::load(file).get(kAppStoreKey);
    ASSERT_TRUE(record);
    EXPECT_EQ(read_stored_record(*record), (StoredRecord{.news_total = 45, .map_floating = true}));
}

TEST(SettingsStore, GivesBackAnyTextItWasGiven) {
    TempDir dir;
    const auto file = dir.path() / "settings.json";
    // The values include newlines, quotes, a backslash, a tab, a carriage return and an empty
    // string.
    const std::map<std::string, std::string> values{
        {kImGuiStoreKey, "[Window][Carte]\nPos=60,60\nSize=400,300\n\n[Window][Journal]\nCollapsed=0\n"},
        {"guillemets", "\"«\\»\"\ttab\r\n"},
        {"vide", ""},
    };
    SettingsStore store(file);
    for (const auto& [k, v] : values) store.set(k, v);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(SettingsStore::load(file).values(), values);

    // Bytes that are not UTF-8 are replaced, never a reason to fail.
    store.set("coupé", "fen\xc3");
    ASSERT_TRUE(store.save());
    EXPECT_EQ(SettingsStore::load(file).get("coupé"), "fen\xef\xbf\xbd");
}

// The end watch writes the store's text from its own thread, into a folder
// that may not exist yet (a first run).
TEST(SettingsStore, ItsTextWrittenElsewhereLoadsAsTheSameStore) {
    TempDir dir;
    const auto file = dir.path() / "Orlune" / "settings.json";
    SettingsStore store(file);
    store.set(kTranscriptStoreKey, "oui");
    store.set("guillemets", "\"«\\»\"\n");
    // Only contents() is handed over, and the text written from it must load into the same values.
    ASSERT_TRUE(write_settings_file(file, store.contents()));
    EXPECT_EQ(SettingsStore::load(file).values(), store.values());
    EXPECT_FALSE(write_settings_file({}, store.contents()));  // no data folder: nothing written
}

TEST(SettingsStore, CorruptOrMissingFileStartsEmpty) {
    struct Case {
        const char* name;
        std::optional<std::string> contents;  // absent: no file at all
        std::map<std::string, std::string> kept;
    };
    // Only the last case keeps anything: values that are not strings are dropped while the string
    // value stays.
    const Case cases[] = {
        {"missing", std::nullopt, {}},
        {"empty", "", {}},
        {"cut short", "{\n  \"app\": \"{\\\"news_total\\\":4", {}},
        {"not an object", "[\"app\", \"x\"]", {}},
        {"null", "null", {}},
        {"binary", std::string("\xff\xfe\0\x01PNG", 8), {}},
        {"bad UTF-8 inside", "{\"app\": \"\xc3\x28\"}", {}},
        {"values of the wrong type", R"({"app": 3, "imgui": "[Window][A]\n", "x": null})", {{"imgui", "[Window][A]\n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir.path() / "settings.json";
        // The file is written in binary so that NUL and invalid bytes reach it unchanged.
        if (c.contents) std::ofstream(file, std::ios::binary) << *c.contents;
        auto store = SettingsStore::load(file);
        EXPECT_EQ(store.values(), c.kept);
        // Even for an unreadable file the store keeps its path, which the save below relies on.
        EXPECT_EQ(store.file(), file);
        // The next save replaces what could not be read.
        store.set(kAppStoreKey, "{}");
        ASSERT_TRUE(store.save());
        EXPECT_EQ(SettingsStore::load(file).get(kAppStoreKey), "{}");
    }
}

TEST(SettingsStore, FailedWriteLeavesThePreviousFileWhole) {
    struct Case {
        const char* name;
        void (*break_it)(const fs::path& dir);
        void (*repair)(const fs::path& dir);
        bool root_ignores_it;
    };
#ifdef _WIN32
    // Another program (a backup tool, a virus scanner) holding the file open
    // without sharing it: the new file cannot take its place.
    static HANDLE held = INVALID_HANDLE_VALUE;
    const Case cases[] = {
        {"file held open by another program",
         [](const fs::path& d) {
             // A share mode of 0 keeps any other open of the file from succeeding until repair
             // closes the handle.
             held = ::CreateFileW((d / "settings.json").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
         },
         [](const fs::path&) {
             ::CloseHandle(held);
             held = INVALID_HANDLE_VALUE;
         },
         false},
    };
    auto is_root = [] { return false; };
#else
    // The limit is static so that the captureless lambdas, stored as plain function pointers, can
    // reach it.
    static rlimit saved_limit{};
    const Case cases[] = {
        {"disk refuses a larger file",
         [](const fs::path&) {
             ::signal(SIGXFSZ, SIG_IGN);
             ::getrlimit(RLIMIT_FSIZE, &saved_limit);
             rlimit small = saved_limit;
             // The 4096-byte limit is far below the 64 KiB value set before the save, so the new
             // file cannot be written.
             small.rlim_cur = 4096;
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         [](const fs::path&) {
             ::setrlimit(RLIMIT_FSIZE, &saved_limit);
             ::signal(SIGXFSZ, SIG_DFL);
         },
         false},
        {"read-only folder", [](const fs::path& d) { ::chmod(d.c_str(), 0555); },
         [](const fs::path& d) { ::chmod(d.c_str(), 0700); }, true},
    };
    auto is_root = [] { return ::geteuid() == 0; };
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.root_ignores_it && is_root()) continue;
        TempDir dir;
        const auto file = dir.path() / "settings.json";
        SettingsStore store(file);
        store.set(kAppStoreKey, R"({"news_total":45,"map_floating":true})");
        ASSERT_TRUE(store.save());
        const std::string before = read_file(file);

        store.set(kImGuiStoreKey, std::string(64 * 1024, 'x'));
        c.break_it(dir.path());
        const auto saved = store.save();
        // Repair comes before the checks, so a failed EXPECT never leaves the limit or folder mode
        // in place for later cases.
        c.repair(dir.path());

        EXPECT_FALSE(saved);
        EXPECT_EQ(read_file(file), before);
        EXPECT_EQ(entries(dir.path()), 1u) << "no temporary file left behind";
    }
}

TEST(SettingsStore, BackgroundSavesNeverShowAHalfFileAndTheCloseSaveComesLast) {
    TempDir dir;
    const auto file = dir.path() / "settings.json";
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, torn{0};
    // A read counts as torn when it is not an object with exactly the two keys being saved.
    std::thread reader([&] {
        while (!done) {
            // Windows refuses to open a file in the instant it is replaced;
            // what matters is that an opened file is always whole.
            {
                std::ifstream in(file, std::ios::binary);
                if (in) {
                    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                    const auto json = nlohmann::json::parse(bytes, nullptr, false);
                    if (!json.is_object() || json.size() != 2) ++torn;
                    ++reads;
                }
            }
            // Like a scanner or a backup tool, let go between looks: on
            // Windows a file held open without pause can never be replaced.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    SettingsStore store(file);
    for (int i = 0; i < 300; ++i) {
        store.set(kAppStoreKey, std::to_string(i));
        // The values grow by one byte each round and change letter, so every write differs in size
        // and content from the one before.
        store.set(kImGuiStoreKey, std::string(20000 + i, 'a' + i % 26));
        store.save_in_background();
    }
    store.set(kAppStoreKey, "fermeture");
    EXPECT_TRUE(store.save());  // not ASSERT: the reader must be joined
    // Give a stray background write every chance to land after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    done = true;
    reader.join();

    EXPECT_EQ(torn, 0) << "over " << reads << " reads";
    // The closing save must outlast every background save queued before it.
    EXPECT_EQ(SettingsStore::load(file).get(kAppStoreKey), "fermeture");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(SettingsStore, LivesInThePlayersOrluneFolder) {
#ifdef _WIN32
    // On Windows the folder is under APPDATA. Elsewhere it is under XDG_DATA_HOME, or
    // HOME/.local/share when that variable is unset.
    orlune_test::ScopedEnv appdata("APPDATA", "C:\\donnees");
    EXPECT_EQ(default_settings_path(), fs::path("C:\\donnees\\Orlune\\settings.json"));
#else
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ASSERT_FALSE(home.empty());
    {
        orlune_test::ScopedEnv xdg("XDG_DATA_HOME", "/donnees");
        EXPECT_EQ(default_settings_path(), fs::path("/donnees/Orlune/settings.json"));
    }
    orlune_test::ScopedEnv no_xdg("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(default_settings_path(), fs::path(home) / ".local/share/Orlune/settings.json");
#endif
}

}  // namespace
}  // namespace orlune
