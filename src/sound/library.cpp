/*
 * Finds sound files on disk and builds the name-to-path maps used to look sounds up. Shipped
 * sounds come from folders beside the executable and under the working directory. The player's
 * sounds come from the user data folder plus any folders listed in "dossiers-sons.txt". index_dir
 * adds each .ogg, .wav or .flac file under its lower-cased UTF-8 stem, and later entries in the
 * same map replace earlier ones. find prefers the player's map over the shipped one.
 */
#include "sound/library.h"

#include <system_error>

#include "common/executable_dir.h"
#include "common/text.h"
#include "common/user_data_dir.h"
#include "sound/file_handle.h"
#include "sound/lower_case.h"

namespace orlune::sound {

namespace {

// The folder list is a short text; anything far larger is not one.
constexpr std::int64_t kMaxListBytes = 1 << 20;

// A path component as UTF-8 text, or nothing when it is not valid UTF-8.
std::optional<std::string> utf8_of(const std::filesystem::path& part) {
    try {
        // Names whose bytes are not valid UTF-8 are skipped rather than indexed under a garbled
        // key.
        const std::u8string u8 = part.u8string();
        std::string text(reinterpret_cast<const char*>(u8.data()), u8.size());
        if (!is_valid_utf8(text)) {
            return std::nullopt;
        }
        return text;
    } catch (const std::exception&) {
        // Windows names with lone surrogates cannot be converted.
        return std::nullopt;
    }
}

std::optional<std::string> read_small_file(const std::filesystem::path& path) {
    auto file = FileHandle::open_regular(path);
    if (!file) {
        return std::nullopt;
    }
    const std::int64_t size = file->size();
    // Checked before allocating, so an oversized file costs no memory; a failed size query gives 0
    // and so an empty text.
    if (size > kMaxListBytes) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    // Reads until the size seen at open is filled or the file ends; a file that shrank leaves a
    // shorter text, and one that grew is cut at that size.
    while (done < text.size()) {
        const std::int64_t got =
            file->read_at(static_cast<std::int64_t>(done), text.data() + done, text.size() - done);
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    return text;
}

// Case-insensitive over ASCII, so "OGG" and "Flac" match.
bool is_sound_extension(std::string_view ext) {
    return equals_ascii_nocase(ext, "ogg") || equals_ascii_nocase(ext, "wav") ||
           equals_ascii_nocase(ext, "flac");
}

}  // namespace

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
    try {
        const std::u8string u8 = path.u8string();
        return std::string(reinterpret_cast<const char*>(u8.data()), u8.size());
    } catch (const std::exception&) {
        // Falls back to the native narrow form when the UTF-8 conversion throws.
        return path.string();
    }
}

void index_dir(const std::filesystem::path& folder, SoundMap& map) {
    std::error_code ec;
    // Any error, including a missing folder, ends the listing quietly; the folder then adds
    // nothing.
    std::filesystem::directory_iterator it(folder, ec);
    const std::filesystem::directory_iterator end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        const std::filesystem::path ext = path.extension();
        if (ext.empty()) {
            continue;
        }
        const auto ext_text = utf8_of(ext);
        // extension() keeps the dot.
        if (!ext_text || !is_sound_extension(std::string_view(*ext_text).substr(1))) {
            continue;
        }
        const auto stem = utf8_of(path.stem());
        // Files whose stem is empty or not UTF-8 get no entry.
        if (!stem || stem->empty()) {
            continue;
        }
        // A later folder, or a later entry in the same listing, with the same lower-cased name
        // replaces the earlier path: "Pluie.ogg" then "pluie.wav" leaves the .wav under "pluie".
        map.insert_or_assign(lower_case(*stem), path);
    }
}

std::vector<std::filesystem::path> parse_sound_dirs_file(std::string_view text) {
    std::vector<std::filesystem::path> dirs;
    // One invalid byte anywhere discards the whole list.
    if (!is_valid_utf8(text)) {
        return dirs;
    }
    for (const std::string_view raw : split_lines(text)) {
        const std::string_view line = trim(raw);
        // Only lines that start with '#' after trimming are comments; a '#' later in a line stays
        // part of the path.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        dirs.push_back(path_from_utf8(line));
    }
    return dirs;
}

std::vector<std::filesystem::path> user_dirs() {
    const auto base = user_data_dir();
    if (!base) {
        return {};
    }
    // The "sons" folder is indexed first, so the listed folders override it for the same name.
    std::vector<std::filesystem::path> dirs{*base / "sons"};
    if (const auto text = read_small_file(*base / "dossiers-sons.txt")) {
        for (auto& dir : parse_sound_dirs_file(*text)) {
            dirs.push_back(std::move(dir));
        }
    }
    return dirs;
}

std::vector<std::filesystem::path> shipped_dirs() {
    std::vector<std::filesystem::path> dirs;
    if (const auto exe = executable_dir()) {
        dirs.push_back(*exe / "sons");
    }
    // A relative path, resolved against the working directory when the folders are scanned.
    dirs.emplace_back(std::filesystem::path("assets") / "sons");
    return dirs;
}

Library Library::scan() { return scan(shipped_dirs(), user_dirs()); }

Library Library::scan(const std::vector<std::filesystem::path>& shipped_dirs,
                      const std::vector<std::filesystem::path>& user_dirs) {
    Library library;
    for (const auto& dir : shipped_dirs) {
        // Shipped and user folders fill separate maps, so a user file never overwrites a shipped
        // entry; only find decides which one wins.
        index_dir(dir, library.shipped);
    }
    for (const auto& dir : user_dirs) {
        index_dir(dir, library.user);
    }
    return library;
}

// The name must already be lower-cased the way index_dir keys it, so "Pluie" finds nothing.
std::optional<std::filesystem::path> Library::find(const std::string& name) const {
    if (const auto it = user.find(name); it != user.end()) {
        return it->second;
    }
    if (const auto it = shipped.find(name); it != shipped.end()) {
        return it->second;
    }
    return std::nullopt;
}

// Rescans the player's folders on every call. The std::map order gives the byte-sorted result, and
// a name present in several folders appears once.
std::vector<std::string> local_sound_names() {
    SoundMap map;
    for (const auto& dir : user_dirs()) {
        index_dir(dir, map);
    }
    std::vector<std::string> names;
    names.reserve(map.size());
    for (const auto& entry : map) {
        names.push_back(entry.first);
    }
    return names;
}

}  // namespace orlune::sound
