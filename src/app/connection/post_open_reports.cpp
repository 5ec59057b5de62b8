/*
 * Once online, reports the system's voices and the local sound names to the server, each only when
 * it differs from the last report. sent_voices and last_local_sounds hold those reports.
 * local_sounds_dirty decides whether the sound names are listed again at all.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "app/client_app.h"
#include "speech/speech_platform.h"

namespace orlune {

namespace {

// The system's French voices; empty until the platform has listed them.
std::vector<proto::VoiceInfo> system_voices(const ClientApp& app) {
    if (!app.platform.speech) return {};
    return app.platform.speech->available_voices();
}

}  // namespace

void ClientApp::post_open_reports() {
    if (conn_state != ConnState::Online) return;

    auto voices = system_voices(*this);
    if (!sent_voices || *sent_voices != voices) {
        send_request(proto::Voices{voices});
        sent_voices = std::move(voices);
    }

    if (local_sounds_dirty) {
        local_sounds_dirty = false;
        std::vector<std::string> names;
        if (platform.local_sound_names) names = platform.local_sound_names();
        std::sort(names.begin(), names.end());
        // With nothing sent yet, an empty list counts as unchanged, so no empty report goes out.
        const bool unchanged = last_local_sounds ? *last_local_sounds == names : names.empty();
        if (!unchanged) {
            send_request(proto::LocalSounds{names});
            last_local_sounds = std::move(names);
        }
    }
}

}  // namespace orlune
