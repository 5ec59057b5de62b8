#include "speech/voice_list_cache.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

namespace orlune {
namespace {

constexpr std::string_view kHead = "orlune liste de voix 2";
// The first form, without a stamp: still served, and listed again once idle.
constexpr std::string_view kHeadWithoutStamp = "orlune liste de voix 1";
constexpr std::string_view kEnd = "fin";

// A name is one line: the speech server's protocol has no others.
bool fits_a_line(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

std::optional<std::string_view> after(std::string_view line, std::string_view prefix) {
    if (!line.starts_with(prefix)) return std::nullopt;
    return line.substr(prefix.size());
}

}  // namespace

std::string write_voice_list(const VoiceListKey& key, const std::vector<std::string>& names,
                             const VoiceListStamp& stamp) {
    std::string out;
    out.append(kHead).append("\nmodule ").append(key.module).append("\nserveur ").append(key.server_version);
    out.append("\nsources ").append(stamp.sources).append("\nlistée ").append(std::to_string(stamp.listed_at));
    out.append("\nvoix ").append(std::to_string(names.size())).append("\n");
    for (const auto& name : names) out.append(name).append("\n");
    out.append(kEnd).append("\n");
    return out;
}

std::optional<KeptVoiceList> read_kept_voice_list(std::string_view text, const VoiceListKey& key) {
    if (!fits_a_line(key.module) || !fits_a_line(key.server_version)) return std::nullopt;
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // cut short
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    if (lines.empty()) return std::nullopt;
    const bool stamped = lines[0] == kHead;
    if (!stamped && lines[0] != kHeadWithoutStamp) return std::nullopt;
    const std::size_t head = stamped ? 6 : 4;  // the lines before the names
    if (lines.size() < head + 1 || lines[1] != "module " + key.module ||
        lines[2] != "serveur " + key.server_version || lines.back() != kEnd) {
        return std::nullopt;
    }
    KeptVoiceList kept;
    if (stamped) {
        const auto sources = after(lines[3], "sources ");
        const auto listed = after(lines[4], "listée ");
        if (!sources || !listed) return std::nullopt;
        kept.stamp.sources = std::string(*sources);
        const auto [end, error] = std::from_chars(listed->data(), listed->data() + listed->size(), kept.stamp.listed_at);
        if (error != std::errc() || end != listed->data() + listed->size()) return std::nullopt;
    }
    const auto count = after(lines[head - 1], "voix ");
    if (!count || std::to_string(lines.size() - head - 1) != *count) return std::nullopt;
    kept.names.assign(lines.begin() + static_cast<std::ptrdiff_t>(head), lines.end() - 1);
    return kept;
}

std::optional<std::vector<std::string>> read_voice_list(std::string_view text, const VoiceListKey& key) {
    auto kept = read_kept_voice_list(text, key);
    if (!kept) return std::nullopt;
    return std::move(kept->names);
}

std::optional<KeptVoiceList> load_kept_voice_list(const std::filesystem::path& file, const VoiceListKey& key) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return read_kept_voice_list(text, key);
}

std::optional<std::vector<std::string>> load_voice_list(const std::filesystem::path& file, const VoiceListKey& key) {
    auto kept = load_kept_voice_list(file, key);
    if (!kept) return std::nullopt;
    return std::move(kept->names);
}

bool save_voice_list(const std::filesystem::path& file, const VoiceListKey& key, const std::vector<std::string>& names,
                     const VoiceListStamp& stamp) {
    if (!fits_a_line(key.module) || !fits_a_line(key.server_version) || !fits_a_line(stamp.sources)) return false;
    for (const auto& name : names) {
        if (!fits_a_line(name)) return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path part = file;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        const std::string text = write_voice_list(key, names, stamp);
        if (!out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) return false;
    }
    std::filesystem::rename(part, file, ec);
    return !ec;
}

std::string voice_sources_print(const std::vector<std::filesystem::path>& places) {
    // FNV-1a over each place's name and time: short, and the same for the
    // same folders as they stand.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto mix = [&hash](std::string_view bytes) {
        for (const unsigned char c : bytes) {
            hash ^= c;
            hash *= 0x100000001b3ull;
        }
        hash ^= 0xff;  // ends the field
        hash *= 0x100000001b3ull;
    };
    for (const auto& place : places) {
        const auto& name = place.native();
        mix(std::string_view(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(name[0])));
        std::error_code ec;
        const auto time = std::filesystem::last_write_time(place, ec);
        mix(ec ? std::string("absent") : std::to_string(time.time_since_epoch().count()));
    }
    char hex[17];
    const auto [end, error] = std::to_chars(hex, hex + sizeof hex - 1, hash, 16);
    return error == std::errc() ? std::string(hex, end) : std::string();
}

bool voice_list_current(const VoiceListStamp& kept, const VoiceListStamp& now) {
    if (kept.sources.empty() || kept.sources != now.sources) return false;
    const std::int64_t age = now.listed_at - kept.listed_at;
    return age >= 0 && age < kVoiceListMaxAge;
}

}  // namespace orlune
