/*
 * Wraps one libspeechd connection in threaded mode, owned by the object and closed in its
 * destructor. open() builds an address only for an explicit socket and reports the library's error
 * text, or a default message, on failure. Each method turns the library's status code into a bool.
 */
#include "linux_speech/speechd_connection.h"

#include <cstdlib>

#include <speech-dispatcher/libspeechd.h>

#include "speech/voice_language.h"

namespace orlune {

Result<std::unique_ptr<SpeechdConnection>> SpeechdConnection::open(
    const std::optional<std::string>& socket_path, bool autospawn, const char* component) {
    SPDConnectionAddress address{};
    // A mutable copy of the path whose buffer address.unix_socket_name points into; it must stay
    // alive until spd_open2 returns.
    std::string socket_name;
    if (socket_path) {
        socket_name = *socket_path;
        address.method = SPD_METHOD_UNIX_SOCKET;
        address.unix_socket_name = socket_name.data();
    }
    char* error = nullptr;
    SPDConnection* connection = spd_open2("orlune", component, nullptr, SPD_MODE_THREADED,
                                          socket_path ? &address : nullptr, autospawn ? 1 : 0,
                                          &error);
    if (!connection) {
        std::string message = error ? error : "connexion refusée";
        // The message is copied before the library's string is freed; it is freed on the success
        // path too.
        std::free(error);
        return Result<std::unique_ptr<SpeechdConnection>>::fail(message);
    }
    std::free(error);
    return Result<std::unique_ptr<SpeechdConnection>>::ok(
        std::unique_ptr<SpeechdConnection>(new SpeechdConnection(connection)));
}

SpeechdConnection::~SpeechdConnection() { spd_close(connection_); }

bool SpeechdConnection::say(const std::string& text) {
    // SPD_MESSAGE queues behind what is being said; SPD_TEXT would cut the
    // previous text off, losing every line but the last of a burst.
    return spd_say(connection_, SPD_MESSAGE, text.c_str()) >= 0;
}

bool SpeechdConnection::cancel() { return spd_cancel(connection_) == 0; }

bool SpeechdConnection::cancel_all() { return spd_cancel_all(connection_) == 0; }

bool SpeechdConnection::set_voice(const std::string& name) {
    return spd_set_synthesis_voice(connection_, name.c_str()) == 0;
}

bool SpeechdConnection::set_language(const std::string& language) {
    return spd_set_language(connection_, language.c_str()) == 0;
}

bool SpeechdConnection::set_rate(int rate) { return spd_set_voice_rate(connection_, rate) == 0; }

std::vector<std::string> SpeechdConnection::french_voice_names() {
    std::vector<std::string> names;
    SPDVoice** voices = spd_list_synthesis_voices(connection_);
    if (!voices) return names;
    // The voice array ends with a null entry. Voices lacking a name or a language are skipped.
    for (SPDVoice** v = voices; *v; ++v) {
        if ((*v)->name && (*v)->language && speechd_language_is_french((*v)->language)) {
            names.emplace_back((*v)->name);
        }
    }
    // Names are copied into std::string before the library's array is freed.
    free_spd_voices(voices);
    return names;
}

}  // namespace orlune
