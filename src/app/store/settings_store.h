#pragma once
// The small key-value store kept between runs: the client's record under
// "app", the toolkit's widget memory under "imgui".
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "common/result.h"

namespace orlune {

inline constexpr const char* kAppStoreKey = "app";
inline constexpr const char* kImGuiStoreKey = "imgui";

class SettingsStore {
public:
    SettingsStore() = default;
    explicit SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

    // A missing or unreadable file gives an empty store bound to that file.
    static SettingsStore load(const std::filesystem::path& file);

    std::optional<std::string> get(const std::string& key) const;
    void set(const std::string& key, std::string value);

    // Writes a temporary file beside the target, then renames it over.
    Result<bool> save() const;

    const std::filesystem::path& file() const { return file_; }
    const std::map<std::string, std::string>& values() const { return values_; }

private:
    std::filesystem::path file_;
    std::map<std::string, std::string> values_;
};

// $XDG_DATA_HOME/Orlune/settings.json, else ~/.local/share/Orlune/settings.json.
std::filesystem::path default_settings_path();

}  // namespace orlune
