#include "linux_speech/speechd_platform.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "common/log.h"
#include "common/user_data_dir.h"
#include "linux_speech/screen_reader_status.h"
#include "linux_speech/speechd_screen_reader.h"
#include "linux_speech/speechd_voice.h"

namespace orlune {
namespace {

constexpr auto kSpeechdRetryDelay = std::chrono::seconds(5);
// A window that never rests still gets its list checked.
constexpr auto kRelistAtLatest = std::chrono::seconds(120);

#if defined(__x86_64__)
constexpr const char* kMultiarch = "/usr/lib/x86_64-linux-gnu";
#elif defined(__aarch64__)
constexpr const char* kMultiarch = "/usr/lib/aarch64-linux-gnu";
#else
constexpr const char* kMultiarch = "/usr/lib";
#endif

VoiceListStamp stamp_now(const VoiceRelisting& relisting) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return {voice_sources_print(relisting.places), std::chrono::duration_cast<std::chrono::seconds>(now).count()};
}

}  // namespace

std::vector<std::filesystem::path> speechd_voice_places() {
    namespace fs = std::filesystem;
    std::vector<fs::path> places = {"/etc/speech-dispatcher", "/etc/speech-dispatcher/modules",
                                    "/usr/lib/speech-dispatcher-modules", "/usr/libexec/speech-dispatcher-modules",
                                    fs::path(kMultiarch) / "speech-dispatcher-modules"};
    // The user's own settings may add a module.
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        config = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        config = fs::path(home) / ".config";
    }
    if (!config.empty()) {
        places.push_back(config / "speech-dispatcher");
        places.push_back(config / "speech-dispatcher/modules");
    }
    // The synthesisers' voices.
    for (const fs::path& espeak : {fs::path(kMultiarch) / "espeak-ng-data", fs::path("/usr/share/espeak-ng-data")}) {
        places.push_back(espeak);
        places.push_back(espeak / "voices");
        places.push_back(espeak / "voices/!v");
        places.push_back(espeak / "voices/mb");
    }
    for (const char* other : {"/usr/share/mbrola", "/usr/share/festival/voices", "/usr/share/pico/lang",
                              "/usr/share/RHVoice/voices", "/usr/share/speech-dispatcher"}) {
        places.emplace_back(other);
    }
    return places;
}

std::optional<VoiceListKey> speechd_voice_list_key(SpeechdConnection& connection) {
    auto module = connection.output_module();
    if (!module) return std::nullopt;
    // The client library comes from the same release as the server.
    return VoiceListKey{std::move(*module), std::to_string(LIBSPEECHD_MAJOR_VERSION) + "." +
                                                std::to_string(LIBSPEECHD_MINOR_VERSION) + "." +
                                                std::to_string(LIBSPEECHD_MICRO_VERSION)};
}

SpeechdPlatform::SpeechdPlatform(std::optional<std::string> socket_path,
                                 std::optional<std::filesystem::path> voice_list, VoiceRelisting relisting) {
    state_->socket_path = std::move(socket_path);
    state_->voice_list = std::move(voice_list);
    state_->relisting = std::move(relisting);
    worker_ = std::thread([state = state_] { run(*state); });
}

SpeechdPlatform::~SpeechdPlatform() {
    bool finished = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        finished = state_->finished;
    }
    state_->wake.notify_all();
    // A worker still waiting on the daemon keeps its own state alive and ends
    // on its own; the process does not wait for it.
    if (finished) {
        worker_.join();
    } else {
        worker_.detach();
    }
}

void SpeechdPlatform::run(State& state) {
    const bool autospawn = !state.socket_path;
    bool warned = false;
    std::shared_ptr<SpeechdConnection> speaking;
    for (;;) {
        auto opened = SpeechdConnection::open(state.socket_path, autospawn);
        if (opened) {
            speaking = std::move(*opened);
            break;
        }
        if (!warned) {
            log_info("Speech Dispatcher injoignable : {}", opened.error());
            warned = true;
        }
        std::unique_lock lock(state.mutex);
        if (state.wake.wait_for(lock, kSpeechdRetryDelay, [&state] { return state.stopping; })) {
            state.finished = true;
            state.wake.notify_all();
            return;
        }
    }
    speaking->set_language("fr");
    {
        std::lock_guard lock(state.mutex);
        state.connection = speaking;
        if (state.stopping) {
            state.finished = true;
            return;
        }
    }

    list_voices(state, *speaking);
    std::lock_guard lock(state.mutex);
    state.finished = true;
    state.wake.notify_all();
}

void SpeechdPlatform::list_voices(State& state, SpeechdConnection& speaking) {
    const std::optional<VoiceListKey> key = speechd_voice_list_key(speaking);
    std::optional<KeptVoiceList> kept;
    if (key && state.voice_list) kept = load_kept_voice_list(*state.voice_list, *key);
    if (kept) {
        state.french_voices->publish(kept->names);
        // Listing costs seconds of CPU here and in the daemon: a system
        // whose voices cannot have changed is not listed again.
        if (voice_list_current(kept->stamp, stamp_now(state.relisting))) return;
        // Voices installed since are found later, without holding the start.
        std::unique_lock lock(state.mutex);
        state.wake.wait_for(lock, kRelistAtLatest, [&state] { return state.stopping || state.window_idle; });
        if (state.stopping) return;
        lock.unlock();
        // Before the listing connection: its library thread takes this
        // thread's priority.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), state.relisting.nice);
    }
    // Taken before listing: a change while it lists is seen the next time.
    const VoiceListStamp stamp = stamp_now(state.relisting);
    {
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        const bool read = errno == 0;
        std::lock_guard lock(state.mutex);
        if (read) state.listed_at_nice = nice;
    }
    // Listing takes a while and holds its connection meanwhile: a second one
    // keeps the voice free to speak.
    std::vector<std::string> names;
    if (auto listing = SpeechdConnection::open(state.socket_path, false, "voix")) {
        names = (*listing)->french_voice_names();
    } else if (kept) {
        return;  // the kept list stands until a listing can be made
    }
    // Kept again even when unchanged: its new stamp spares the next starts.
    if (key && state.voice_list && !save_voice_list(*state.voice_list, *key, names, stamp)) {
        log_info("liste des voix non conservée : {}", state.voice_list->string());
    }
    if (kept && names == kept->names) return;
    state.french_voices->publish(std::move(names));
}

void SpeechdPlatform::window_idle() {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->window_idle) return;
        state_->window_idle = true;
    }
    state_->wake.notify_all();
}

std::unique_ptr<VoiceEngine> SpeechdPlatform::make_voice_engine() {
    std::lock_guard lock(state_->mutex);
    if (!state_->connection) return nullptr;
    return std::make_unique<SpeechdVoice>(state_->connection, state_->french_voices);
}

std::unique_ptr<ScreenReaderRoute> SpeechdPlatform::make_screen_reader_route() {
    return std::make_unique<SpeechdScreenReader>(state_->socket_path, std::make_shared<ScreenReaderStatus>());
}

std::vector<proto::VoiceInfo> SpeechdPlatform::available_voices() {
    std::vector<proto::VoiceInfo> voices;
    if (auto names = state_->french_voices->get()) {
        voices.reserve(names->size());
        for (std::string& name : *names) voices.push_back({std::move(name), true});
    }
    return voices;
}

std::optional<int> SpeechdPlatform::listed_at_nice() {
    std::lock_guard lock(state_->mutex);
    return state_->listed_at_nice;
}

bool SpeechdPlatform::wait_ready(double seconds) {
    std::unique_lock lock(state_->mutex);
    return state_->wake.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [this] { return state_->finished; });
}

std::shared_ptr<SpeechdConnection> SpeechdPlatform::connection() {
    std::lock_guard lock(state_->mutex);
    return state_->connection;
}

std::shared_ptr<SpeechPlatform> make_platform_speech() {
    std::optional<std::filesystem::path> voice_list;
    if (auto dir = user_data_dir()) voice_list = *dir / "voix-speech-dispatcher.txt";
    return std::make_shared<SpeechdPlatform>(std::nullopt, std::move(voice_list));
}

}  // namespace orlune
