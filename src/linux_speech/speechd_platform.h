#pragma once
// Linux: no NVDA, no JAWS; the system voice and the screen-reader route are
// Speech Dispatcher. Connecting and listing voices run on a background
// thread started here.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "linux_speech/speechd_connection.h"
#include "speech/speech_platform.h"
#include "speech/voice_names_cache.h"

namespace orlune {

class SpeechdPlatform : public SpeechPlatform {
public:
    // `socket_path` names a private daemon; without it the user's own is
    // used, started on demand.
    explicit SpeechdPlatform(std::optional<std::string> socket_path = std::nullopt);
    ~SpeechdPlatform() override;

    std::unique_ptr<NvdaClient> load_nvda() override { return nullptr; }
    std::unique_ptr<Jaws> make_jaws() override { return nullptr; }
    // Follows the screen reader on the accessibility bus.
    std::unique_ptr<ScreenReaderRoute> make_screen_reader_route() override;
    std::unique_ptr<VoiceEngine> make_voice_engine() override;
    bool has_foreground_window() override { return true; }
    std::vector<proto::VoiceInfo> available_voices() override;

    // Test hook: waits until the background work has finished or the time
    // has passed; true when it finished.
    bool wait_ready(double seconds);
    // Test hook: the speaking connection, once made.
    std::shared_ptr<SpeechdConnection> connection();

private:
    // Shared with the worker, which may outlive the platform: a daemon busy
    // listing its voices must not hold the client's exit.
    struct State {
        std::optional<std::string> socket_path;
        std::shared_ptr<VoiceNamesCache> french_voices = std::make_shared<VoiceNamesCache>();
        std::mutex mutex;
        std::condition_variable wake;
        bool stopping = false;
        bool finished = false;
        std::shared_ptr<SpeechdConnection> connection;
    };
    static void run(State& state);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread worker_;
};

}  // namespace orlune
