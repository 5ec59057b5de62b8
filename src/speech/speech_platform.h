#pragma once
// The speech services of the operating system, behind one seam so that tests
// can stand in for them.
#include <memory>
#include <vector>

#include "protocol/messages.h"
#include "speech/jaws.h"
#include "speech/nvda_client.h"
#include "speech/screen_reader_route.h"
#include "speech/voice_engine.h"

namespace orlune {

class SpeechPlatform {
public:
    virtual ~SpeechPlatform() = default;
    // Once per run; nothing when NVDA cannot be used in this run.
    virtual std::unique_ptr<NvdaClient> load_nvda() = 0;
    // Nothing when JAWS is unknown to this system.
    virtual std::unique_ptr<Jaws> make_jaws() = 0;
    // Nothing where screen readers are reached otherwise (Windows).
    virtual std::unique_ptr<ScreenReaderRoute> make_screen_reader_route() { return nullptr; }
    // The system voice; nothing when it cannot be made now (asked again later).
    virtual std::unique_ptr<VoiceEngine> make_voice_engine() = 0;
    virtual bool has_foreground_window() = 0;
    // The installed French voices. Never blocks: empty until the background
    // enumeration has finished.
    virtual std::vector<proto::VoiceInfo> available_voices() = 0;
    // The window has nothing to do for now: background work that can wait
    // may start.
    virtual void window_idle() {}
};

// The real services of the system the client runs on.
std::shared_ptr<SpeechPlatform> make_platform_speech();

}  // namespace orlune
