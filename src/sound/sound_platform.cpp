/*
 * Installs two platform hooks as lambdas, so the audio output is opened and the folders are
 * scanned only when each hook is called.
 */
#include "sound/sound_platform.h"

#include "app/client_app.h"
#include "sound/library.h"
#include "sound/sound_player.h"

namespace orlune::sound {

void install_sound_platform(Platform& platform) {
    platform.create_sound_player = [] { return SoundPlayer::create(); };
    platform.local_sound_names = [] { return local_sound_names(); };
}

}  // namespace orlune::sound
