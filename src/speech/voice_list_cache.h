#pragma once
// The system's voice list kept between runs, so that a start does not list
// thousands of voices again. The list is kept with what produced it: another
// speech module or another version of the speech server lists anew. It also
// keeps when it was listed and a print of the places voices are installed
// in, so that an unchanged system is not listed again at every start.
#include <cstdint>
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

// When a list was made and from what: `sources` is a voice_sources_print,
// `listed_at` seconds since the epoch. An empty print is no print.
struct VoiceListStamp {
    std::string sources;
    std::int64_t listed_at = 0;
    bool operator==(const VoiceListStamp&) const = default;
};

struct KeptVoiceList {
    std::vector<std::string> names;
    VoiceListStamp stamp;
    bool operator==(const KeptVoiceList&) const = default;
};

std::string write_voice_list(const VoiceListKey& key, const std::vector<std::string>& names,
                             const VoiceListStamp& stamp = {});
// The names, in their order, when the text was written for `key` and is
// whole; nothing otherwise.
std::optional<std::vector<std::string>> read_voice_list(std::string_view text, const VoiceListKey& key);
// The same with its stamp.
std::optional<KeptVoiceList> read_kept_voice_list(std::string_view text, const VoiceListKey& key);

// The same on a file; saving replaces the file whole or leaves it as it was.
std::optional<std::vector<std::string>> load_voice_list(const std::filesystem::path& file, const VoiceListKey& key);
std::optional<KeptVoiceList> load_kept_voice_list(const std::filesystem::path& file, const VoiceListKey& key);
bool save_voice_list(const std::filesystem::path& file, const VoiceListKey& key, const std::vector<std::string>& names,
                     const VoiceListStamp& stamp = {});

// A short print of the places' modification times (and of which exist):
// installing or removing a voice, a module or its settings changes a
// folder's time. A few stat calls, nothing read.
std::string voice_sources_print(const std::vector<std::filesystem::path>& places);

// A kept list older than this is listed again even when nothing seen changed:
// voices may come from places the print does not cover.
inline constexpr std::int64_t kVoiceListMaxAge = 24 * 60 * 60;

// Whether a kept list still stands without listing again: made from the
// same places as they are `now`, less than a day ago.
bool voice_list_current(const VoiceListStamp& kept, const VoiceListStamp& now);

}  // namespace orlune
