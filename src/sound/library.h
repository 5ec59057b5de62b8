#pragma once
// The sound files found on disk, keyed by lower-case sound name.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orlune::sound {

using SoundMap = std::map<std::string, std::filesystem::path>;

struct Library {
    SoundMap user;     // the player's folders; looked up first
    SoundMap shipped;  // the folders shipped with the client

    // Indexes the shipped folders then the player's folders.
    static Library scan();
    static Library scan(const std::vector<std::filesystem::path>& shipped_dirs,
                        const std::vector<std::filesystem::path>& user_dirs);

    // The file for a name, the player's first; names are matched exactly.
    std::optional<std::filesystem::path> find(const std::string& name) const;
};

// The executable's "sons" folder (when the executable is known), then
// "assets/sons" under the working directory.
std::vector<std::filesystem::path> shipped_dirs();

// The player's "sons" folder, then the folders listed in its
// "dossiers-sons.txt"; empty when the data folder is unknown.
std::vector<std::filesystem::path> user_dirs();

// The folders listed in a "dossiers-sons.txt" text: one a line, trimmed,
// empty lines and "#" comments skipped. Nothing for text that is not UTF-8.
std::vector<std::filesystem::path> parse_sound_dirs_file(std::string_view text);

// Adds the .ogg, .wav and .flac files of one folder (not its subfolders)
// under their lower-cased stem, replacing earlier entries of the same name.
void index_dir(const std::filesystem::path& folder, SoundMap& map);

// The player's own sound names, sorted by bytes.
std::vector<std::string> local_sound_names();

// A UTF-8 path text as a path, on every platform.
std::filesystem::path path_from_utf8(std::string_view text);
// A path as UTF-8 text for messages.
std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace orlune::sound
