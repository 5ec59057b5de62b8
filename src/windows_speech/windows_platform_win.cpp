// Windows: NVDA, JAWS and the SAPI voice.
#include <windows.h>
#include <objbase.h>

#include <thread>

#include "speech/speech_platform.h"
#include "speech/voice_names_cache.h"
#include "windows_speech/windows_speech.h"

namespace orlune {
namespace {

class WindowsSpeechPlatform : public SpeechPlatform {
public:
    WindowsSpeechPlatform() {
        // Enumerating voices reads the registry through COM and can be slow:
        // done once, away from the GUI thread, with its own apartment.
        worker_ = std::thread([cache = french_voices_] {
            com_init();
            cache->publish(french_voice_names_now());
            CoUninitialize();
        });
    }
    ~WindowsSpeechPlatform() override { worker_.join(); }

    std::unique_ptr<NvdaClient> load_nvda() override { return load_nvda_client(); }
    std::unique_ptr<Jaws> make_jaws() override { return orlune::make_jaws(); }
    std::unique_ptr<VoiceEngine> make_voice_engine() override { return make_sapi_voice(); }
    bool has_foreground_window() override { return GetForegroundWindow() != nullptr; }

    std::vector<proto::VoiceInfo> available_voices() override {
        std::vector<proto::VoiceInfo> voices;
        if (auto names = french_voices_->get()) {
            for (std::string& name : *names) voices.push_back({std::move(name), true});
        }
        return voices;
    }

private:
    std::shared_ptr<VoiceNamesCache> french_voices_ = std::make_shared<VoiceNamesCache>();
    std::thread worker_;
};

}  // namespace

std::shared_ptr<SpeechPlatform> make_platform_speech() {
    return std::make_shared<WindowsSpeechPlatform>();
}

}  // namespace orlune
