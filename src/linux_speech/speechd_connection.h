#pragma once
// One connection to the Speech Dispatcher daemon (libspeechd, threaded mode).
// Every call is a short request to a local daemon; opening one may wait for
// the daemon to start, so it is never done on the GUI thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <speech-dispatcher/libspeechd.h>

#include "common/result.h"

namespace orlune {

class SpeechdConnection {
public:
    // `socket_path` names a daemon's unix socket; without it the user's
    // default daemon is used (started on demand when `autospawn`). The
    // connection is named "orlune" with `component` as its part.
    static Result<std::unique_ptr<SpeechdConnection>> open(
        const std::optional<std::string>& socket_path, bool autospawn, const char* component = "parole");

    ~SpeechdConnection();
    SpeechdConnection(const SpeechdConnection&) = delete;
    SpeechdConnection& operator=(const SpeechdConnection&) = delete;

    bool say(const std::string& text);
    bool cancel();
    // Every client's speech, not only this connection's.
    bool cancel_all();
    bool set_voice(const std::string& name);
    bool set_language(const std::string& language);
    // Speech Dispatcher's scale, -100..100.
    bool set_rate(int rate);
    // Names of the voices of the current output module whose language is French.
    std::vector<std::string> french_voice_names();

    SPDConnection* raw() { return connection_; }

private:
    explicit SpeechdConnection(SPDConnection* connection) : connection_(connection) {}
    SPDConnection* connection_;
};

}  // namespace orlune
