#include "app/client_app.h"
#include "sound/sound_player.h"

namespace orlune {

// Made on first use; a failure is not retried until the next theme.
sound::SoundPlayer* ClientApp::usable_sound_player() {
    if (!sound_player && !sound_player_failed) {
        if (platform.create_sound_player) sound_player = platform.create_sound_player();
        if (!sound_player) sound_player_failed = true;
    }
    return sound_player.get();
}

}  // namespace orlune
