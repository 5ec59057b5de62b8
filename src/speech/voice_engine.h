#pragma once
// The system voice: SAPI on Windows, Speech Dispatcher on Linux.
#include <cstdint>
#include <optional>
#include <string>

#include "speech/ctrl_rule.h"
#include "speech/speech_types.h"

namespace orlune {

class VoiceEngine {
public:
    virtual ~VoiceEngine() = default;

    // Speaks the non-blank lines of the text. An interrupting text cuts off
    // whatever the voice was saying; one with nothing to say only silences it.
    virtual void say(const std::string& text, bool interrupt,
                     const std::optional<std::string>& voice_name, std::uint16_t rate) = 0;

    // Stops at once and drops what was queued.
    virtual void cancel() = 0;

    // The purge used on focus loss and when a command is sent.
    void purge() { cancel(); }

    // Once per frame while the system voice is active.
    void watch_ctrl(CtrlInput input) {
        if (ctrl_rule_.step(input)) purge();
    }

private:
    CtrlRule ctrl_rule_;
};

}  // namespace orlune
