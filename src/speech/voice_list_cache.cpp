/*
 * Serialises a voice list as text: a header, the module and server version it came from, a count,
 * one name per line and an end marker. It reads the list back only when every one of these parts
 * matches. Saving writes a .part file and then renames it onto the target, so a failed write
 * leaves the previous file as it was.
 */
#include "speech/voice_list_cache.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace orlune {
namespace {

constexpr std::string_view kHead = "orlune liste de voix 1";
constexpr std::string_view kEnd = "fin";

// A name is one line: the speech server's protocol has no others.
bool fits_a_line(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace

// For module m, server v and names a and b, the lines are the head, "module m", "serveur v", "voix
// 2", a, b and "fin", each ending in a line feed.
std::string write_voice_list(const VoiceListKey& key, const std::vector<std::string>& names) {
    std::string out;
    out.append(kHead).append("\nmodule ").append(key.module).append("\nserveur ").append(key.server_version);
    out.append("\nvoix ").append(std::to_string(names.size())).append("\n");
    for (const auto& name : names) out.append(name).append("\n");
    out.append(kEnd).append("\n");
    return out;
}

std::optional<std::vector<std::string>> read_voice_list(std::string_view text, const VoiceListKey& key) {
    // A key holding a line break could never equal a single stored line, so it is refused before
    // any parsing.
    if (!fits_a_line(key.module) || !fits_a_line(key.server_version)) return std::nullopt;
    // Each line is a view into `text`, kept only until the names are copied out.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // cut short
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    // Five lines is the minimum: head, module, serveur, voix and fin, with no names between them.
    if (lines.size() < 5 || lines[0] != kHead || lines[1] != "module " + key.module ||
        lines[2] != "serveur " + key.server_version || lines.back() != kEnd) {
        return std::nullopt;
    }
    const std::string_view count = lines[3];
    // The count is compared as text, so "voix 02" or a stray space fails; seven lines hold two
    // names and need "voix 2".
    if (count.substr(0, 5) != "voix " || std::to_string(lines.size() - 5) != count.substr(5)) return std::nullopt;
    return std::vector<std::string>(lines.begin() + 4, lines.end() - 1);
}

// A missing or unreadable file gives nothing, just like a mismatched one.
std::optional<std::vector<std::string>> load_voice_list(const std::filesystem::path& file, const VoiceListKey& key) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return read_voice_list(text, key);
}

bool save_voice_list(const std::filesystem::path& file, const VoiceListKey& key, const std::vector<std::string>& names) {
    // A name holding a line break would read back as two names, so saving refuses the whole list.
    if (!fits_a_line(key.module) || !fits_a_line(key.server_version)) return false;
    for (const auto& name : names) {
        if (!fits_a_line(name)) return false;
    }
    std::error_code ec;
    // Errors here are not checked; if the directory is missing, the write below fails and false is
    // returned.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path part = file;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        const std::string text = write_voice_list(key, names);
        // The stream is closed at the end of this block, before the rename.
        if (!out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) return false;
    }
    // If the rename fails, the .part file stays behind and the target is left untouched.
    std::filesystem::rename(part, file, ec);
    return !ec;
}

}  // namespace orlune
