#pragma once
// Connects the sound services to the client's platform hooks.
namespace orlune {
struct Platform;
}

namespace orlune::sound {

// Fills Platform::create_sound_player and Platform::local_sound_names with
// the real audio output and the player's sound folders.
void install_sound_platform(Platform& platform);

}  // namespace orlune::sound
