// The top bar heard: with a screen reader's theme the bar is never drawn,
// so a key speaks what it would show.
#include <optional>

#include "app/banner/banner_facts.h"
#include "app/client_app.h"

namespace orlune {

void ClientApp::speak_world_facts() {
    std::optional<LocalTime> clock;
    if (platform.local_time) clock = platform.local_time();
    // Asked for, like a review key: it cuts what was being said.
    voice_to_speak(world_facts_spoken(banner_facts(world_facts), clock), true);
}

}  // namespace orlune
