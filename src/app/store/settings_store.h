#pragma once
// The small key-value store kept between runs: the client's record under
// "app", the toolkit's widget memory under "imgui".
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/result.h"

namespace orlune {

inline constexpr const char* kAppStoreKey = "app";
inline constexpr const char* kImGuiStoreKey = "imgui";
// "non" turns the session transcripts off; written "oui" when absent, so the
// player finds the switch in the file.
inline constexpr const char* kTranscriptStoreKey = "journaux";

class StoreWriter;

class SettingsStore {
public:
    SettingsStore();
    explicit SettingsStore(std::filesystem::path file);
    // Waits for a background save still on its way.
    ~SettingsStore();
    SettingsStore(SettingsStore&&) noexcept;
    SettingsStore& operator=(SettingsStore&&) noexcept;

    // A missing or unreadable file gives an empty store bound to that file.
    static SettingsStore load(const std::filesystem::path& file);

    std::optional<std::string> get(const std::string& key) const;
    void set(const std::string& key, std::string value);

    // Writes now, after any background save on its way, so these contents
    // are the ones left on disk: the save at close. The file is replaced
    // atomically; on failure the previous one is kept.
    Result<bool> save() const;
    // The periodic save: hands a copy of the contents to a writer thread and
    // returns at once. Failures are logged.
    void save_in_background();

    // The file's text for these contents, as save() would write it.
    std::string contents() const;

    const std::filesystem::path& file() const { return file_; }
    const std::map<std::string, std::string>& values() const { return values_; }

private:
    StoreWriter& writer() const;

    std::filesystem::path file_;
    std::map<std::string, std::string> values_;
    mutable std::unique_ptr<StoreWriter> writer_;
};

// Writes a store's text (contents()) to its file, replacing it atomically:
// the end's last resort, from a thread that does not own the store.
Result<bool> write_settings_file(const std::filesystem::path& file, const std::string& contents);

// settings.json in the player's "Orlune" data folder ($XDG_DATA_HOME/Orlune,
// else ~/.local/share/Orlune; %APPDATA%\Orlune on Windows). Empty when the
// environment names no such folder: the store then lives for the run only.
std::filesystem::path default_settings_path();

}  // namespace orlune
