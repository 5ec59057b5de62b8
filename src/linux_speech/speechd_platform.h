#pragma once
// Linux: no NVDA, no JAWS; the system voice and the screen-reader route are
// Speech Dispatcher. Connecting and listing voices run on a background
// thread started here.
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "linux_speech/speechd_connection.h"
#include "speech/speech_platform.h"
#include "speech/voice_list_cache.h"
#include "speech/voice_names_cache.h"

namespace orlune {

// What a voice list kept between runs is valid for: the module speaking on
// `connection` and the server's release; nothing when the module is unknown.
std::optional<VoiceListKey> speechd_voice_list_key(SpeechdConnection& connection);

class SpeechdPlatform : public SpeechPlatform {
public:
    // `socket_path` names a private daemon; without it the user's own is
    // used, started on demand. `voice_list` is the file where the French
    // voices are kept between runs: a start uses it at once and lists them
    // again only once the window is idle, at a low priority.
    explicit SpeechdPlatform(std::optional<std::string> socket_path = std::nullopt,
                             std::optional<std::filesystem::path> voice_list = std::nullopt);
    ~SpeechdPlatform() override;

    std::unique_ptr<NvdaClient> load_nvda() override { return nullptr; }
    std::unique_ptr<Jaws> make_jaws() override { return nullptr; }
    // Follows the screen reader on the accessibility bus.
    std::unique_ptr<ScreenReaderRoute> make_screen_reader_route() override;
    std::unique_ptr<VoiceEngine> make_voice_engine() override;
    bool has_foreground_window() override { return true; }
    std::vector<proto::VoiceInfo> available_voices() override;
    void window_idle() override;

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
        std::optional<std::filesystem::path> voice_list;
        bool window_idle = false;
        std::shared_ptr<VoiceNamesCache> french_voices = std::make_shared<VoiceNamesCache>();
        std::mutex mutex;
        std::condition_variable wake;
        bool stopping = false;
        bool finished = false;
        std::shared_ptr<SpeechdConnection> connection;
    };
    static void run(State& state);
    // Lists the voices; with a kept list, once the window is idle.
    static void list_voices(State& state, SpeechdConnection& speaking);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread worker_;
};

}  // namespace orlune
