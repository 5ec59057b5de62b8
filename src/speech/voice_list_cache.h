#pragma once
// The system's voice list kept between runs, so that a start does not list
// thousands of voices again. The list is kept with what produced it: another
// speech module or another version of the speech server lists anew.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orlune {

struct VoiceListKey {
    std::string module;
    std::string server_version;
    bool operator==(const VoiceListKey&) const = default;
};

std::string write_voice_list(const VoiceListKey& key, const std::vector<std::string>& names);
// The names, in their order, when the text was written for `key` and is
// whole; nothing otherwise.
std::optional<std::vector<std::string>> read_voice_list(std::string_view text, const VoiceListKey& key);

// The same on a file; saving replaces the file whole or leaves it as it was.
std::optional<std::vector<std::string>> load_voice_list(const std::filesystem::path& file, const VoiceListKey& key);
bool save_voice_list(const std::filesystem::path& file, const VoiceListKey& key, const std::vector<std::string>& names);

}  // namespace orlune
