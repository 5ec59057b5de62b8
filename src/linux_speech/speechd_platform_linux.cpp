#include "linux_speech/speechd_platform.h"

#include <chrono>

#include "common/log.h"
#include "linux_speech/speechd_voice.h"

namespace orlune {
namespace {

constexpr auto kRetryDelay = std::chrono::seconds(5);

}  // namespace

SpeechdPlatform::SpeechdPlatform(std::optional<std::string> socket_path)
    : socket_path_(std::move(socket_path)) {
    worker_ = std::thread([this] { run(); });
}

SpeechdPlatform::~SpeechdPlatform() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void SpeechdPlatform::run() {
    const bool autospawn = !socket_path_;
    bool warned = false;
    std::shared_ptr<SpeechdConnection> speaking;
    for (;;) {
        auto opened = SpeechdConnection::open(socket_path_, autospawn);
        if (opened) {
            speaking = std::move(*opened);
            break;
        }
        if (!warned) {
            spdlog::info("Speech Dispatcher injoignable : {}", opened.error());
            warned = true;
        }
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, kRetryDelay, [this] { return stopping_; })) {
            finished_ = true;
            wake_.notify_all();
            return;
        }
    }
    speaking->set_language("fr");
    {
        std::lock_guard lock(mutex_);
        connection_ = speaking;
        if (stopping_) return;
    }

    // Listing takes a while and holds its connection meanwhile: a second one
    // keeps the voice free to speak.
    std::vector<std::string> names;
    if (auto listing = SpeechdConnection::open(socket_path_, false)) {
        names = (*listing)->french_voice_names();
    }
    french_voices_->publish(std::move(names));
    std::lock_guard lock(mutex_);
    finished_ = true;
    wake_.notify_all();
}

std::unique_ptr<VoiceEngine> SpeechdPlatform::make_voice_engine() {
    std::lock_guard lock(mutex_);
    if (!connection_) return nullptr;
    return std::make_unique<SpeechdVoice>(connection_, french_voices_);
}

std::vector<proto::VoiceInfo> SpeechdPlatform::available_voices() {
    std::vector<proto::VoiceInfo> voices;
    if (auto names = french_voices_->get()) {
        voices.reserve(names->size());
        for (std::string& name : *names) voices.push_back({std::move(name), true});
    }
    return voices;
}

bool SpeechdPlatform::wait_ready(double seconds) {
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, std::chrono::duration<double>(seconds),
                          [this] { return finished_; });
}

std::shared_ptr<SpeechdConnection> SpeechdPlatform::connection() {
    std::lock_guard lock(mutex_);
    return connection_;
}

std::shared_ptr<SpeechPlatform> make_platform_speech() {
    return std::make_shared<SpeechdPlatform>();
}

}  // namespace orlune
