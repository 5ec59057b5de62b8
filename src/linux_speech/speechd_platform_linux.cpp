/*
 * A worker thread connects to Speech Dispatcher, retrying every 5 seconds until it succeeds or the
 * platform stops. It then sets French, publishes the connection and fills the French voice cache,
 * from the kept file first and from a fresh listing later. All fields shared with the worker sit
 * in State under its mutex, and `wake` signals stopping, idleness and completion. The destructor
 * joins a finished worker and detaches any other. make_voice_engine returns nothing until the
 * connection is published.
 */
#include "linux_speech/speechd_platform.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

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
constexpr int kRelistNice = 19;

}  // namespace

std::optional<VoiceListKey> speechd_voice_list_key(SpeechdConnection& connection) {
    auto module = connection.output_module();
    if (!module) return std::nullopt;
    // The client library comes from the same release as the server.
    return VoiceListKey{std::move(*module), std::to_string(LIBSPEECHD_MAJOR_VERSION) + "." +
                                                std::to_string(LIBSPEECHD_MINOR_VERSION) + "." +
                                                std::to_string(LIBSPEECHD_MICRO_VERSION)};
}

SpeechdPlatform::SpeechdPlatform(std::optional<std::string> socket_path,
                                 std::optional<std::filesystem::path> voice_list) {
    state_->socket_path = std::move(socket_path);
    state_->voice_list = std::move(voice_list);
    // The lambda holds its own shared_ptr, so State outlives the platform when the worker is
    // detached.
    worker_ = std::thread([state = state_] { run(*state); });
}

SpeechdPlatform::~SpeechdPlatform() {
    bool finished = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        // finished is read under the same lock that sets stopping. An unfinished worker sees
        // stopping in its retry wait, after publishing the connection, or in list_voices' wait.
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
    // Only the user's default daemon is started on demand; a named socket is never spawned.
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
        // wait_for returns true only when stopping became true, ending the retries at once rather
        // than after the delay.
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
        // The connection is published before the stop check, so a test hook can still see it.
        if (state.stopping) {
            state.finished = true;
            return;
        }
    }

    list_voices(state, *speaking);
    // finished wakes wait_ready, and it tells a later destructor that joining will not block.
    std::lock_guard lock(state.mutex);
    state.finished = true;
    state.wake.notify_all();
}

void SpeechdPlatform::list_voices(State& state, SpeechdConnection& speaking) {
    const std::optional<VoiceListKey> key = speechd_voice_list_key(speaking);
    std::optional<std::vector<std::string>> kept;
    // A kept list is used only when the module is known, a file is configured and loading
    // succeeds.
    if (key && state.voice_list) kept = load_voice_list(*state.voice_list, *key);
    if (kept) {
        state.french_voices->publish(*kept);
        // Voices installed since are found later, without holding the start.
        std::unique_lock lock(state.mutex);
        // Resumes on stop, on the first idle window or after 120 seconds, whichever comes first.
        state.wake.wait_for(lock, kRelistAtLatest, [&state] { return state.stopping || state.window_idle; });
        if (state.stopping) return;
        lock.unlock();
        // Before the listing connection: its library thread takes this
        // thread's priority.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kRelistNice);
    }
    // Listing takes a while and holds its connection meanwhile: a second one
    // keeps the voice free to speak.
    std::vector<std::string> names;
    // The listing connection never autospawns.
    if (auto listing = SpeechdConnection::open(state.socket_path, false, "voix")) {
        names = (*listing)->french_voice_names();
    } else if (kept) {
        // Without a kept list, a failed listing goes on to publish, and possibly save, an empty
        // list.
        return;  // the kept list stands until a listing can be made
    }
    // The comparison is true only when a kept list exists with the same names in the same order;
    // nothing is then saved or republished.
    if (names == kept) return;
    if (key && state.voice_list && !save_voice_list(*state.voice_list, *key, names)) {
        log_info("liste des voix non conservée : {}", state.voice_list->string());
    }
    state.french_voices->publish(std::move(names));
}

void SpeechdPlatform::window_idle() {
    {
        std::lock_guard lock(state_->mutex);
        // Only the first idle notice wakes the worker.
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
    // Nothing is returned until some list has been published.
    if (auto names = state_->french_voices->get()) {
        voices.reserve(names->size());
        for (std::string& name : *names) voices.push_back({std::move(name), true});
    }
    return voices;
}

bool SpeechdPlatform::wait_ready(double seconds) {
    std::unique_lock lock(state_->mutex);
    // True if the worker finished within the time.
    return state_->wake.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [this] { return state_->finished; });
}

std::shared_ptr<SpeechdConnection> SpeechdPlatform::connection() {
    std::lock_guard lock(state_->mutex);
    return state_->connection;
}

std::shared_ptr<SpeechPlatform> make_platform_speech() {
    std::optional<std::filesystem::path> voice_list;
    // Without a user data directory no list is kept, and each start lists the voices at once.
    if (auto dir = user_data_dir()) voice_list = *dir / "voix-speech-dispatcher.txt";
    return std::make_shared<SpeechdPlatform>(std::nullopt, std::move(voice_list));
}

}  // namespace orlune
