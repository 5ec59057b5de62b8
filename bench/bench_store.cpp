// What the periodic save costs the frame that asks for it: writing at once
// (with the flush to disk) against handing the contents to the writer thread.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/store/settings_store.h"
#include "app/store/transcript_writer.h"

namespace {

namespace fs = std::filesystem;

struct StoreFolder {
    StoreFolder() {
        std::string pattern = (fs::temp_directory_path() / "orlune-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~StoreFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// The record and the memory of forty windows, about 3 KB.
orlune::SettingsStore sample_store(const fs::path& file) {
    orlune::SettingsStore store(file);
    store.set(orlune::kAppStoreKey, R"({"news_total":45,"map_floating":true})");
    std::string ini;
    for (int i = 0; i < 40; ++i) {
        ini += "[Window][Fenêtre " + std::to_string(i) + "]\nPos=60,60\nSize=400,300\nCollapsed=0\n\n";
    }
    store.set(orlune::kImGuiStoreKey, ini);
    return store;
}

void BM_StoreSaveNow(benchmark::State& state) {
    StoreFolder folder;
    auto store = sample_store(folder.path / "settings.json");
    for (auto _ : state) {
        auto saved = store.save();
        benchmark::DoNotOptimize(saved);
    }
}
BENCHMARK(BM_StoreSaveNow)->Unit(benchmark::kMicrosecond);

void BM_StoreSaveInBackground(benchmark::State& state) {
    StoreFolder folder;
    auto store = sample_store(folder.path / "settings.json");
    for (auto _ : state) store.save_in_background();
}
BENCHMARK(BM_StoreSaveInBackground)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The session transcript in a flood, per 1,000 lines of about 90 bytes: the
// CPU column is what the window thread pays to hand them over, the time
// column adds the writer thread putting them on disk.
std::vector<std::string> flood_lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i) {
        lines.push_back("Ligne " + std::to_string(i) +
                        " du déluge : une épée rouillée, une lanterne de papier et 12 pièces d'or.");
    }
    return lines;
}

void BM_TranscriptWrite(benchmark::State& state) {
    StoreFolder folder;
    orlune::TranscriptOptions options;
    options.folder = folder.path;
    options.flush_seconds = 3600;
    orlune::TranscriptWriter writer(std::move(options));
    const auto lines = flood_lines();
    for (auto _ : state) {
        writer.received(lines);
        writer.flush();
    }
}
BENCHMARK(BM_TranscriptWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
