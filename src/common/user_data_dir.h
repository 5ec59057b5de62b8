#pragma once
// The player's "Orlune" data folder: sounds, the sound folder list and the
// window's settings live there.
#include <filesystem>
#include <optional>

namespace orlune {

// Windows: %APPDATA%\Orlune. Linux: $XDG_DATA_HOME/Orlune, by default
// ~/.local/share/Orlune. Nothing when the environment does not say.
std::optional<std::filesystem::path> user_data_dir();

}  // namespace orlune
