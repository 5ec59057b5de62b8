/*
 * A fake SpeechPlatform makes recording back-ends only when the matching flag is set, and counts
 * every attempt to make a voice engine. Each recorder shares its log with the platform through a
 * shared_ptr, so a test reads calls from the platform's log field whatever happened to the
 * recorder it handed out. Every recorder made by one platform writes into the same log. The
 * switches in each log, such as running, ssml_result and presents_notices, are read on every call,
 * so a test can change them between calls and the next call sees the change.
 */
#pragma once
// Recording stand-ins for the speech back-ends.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "speech/speech_platform.h"

namespace orlune::testing {

// Input switches and a record for RecordingNvda: running decides what test_if_running returns, and
// ssml_result is what speak_ssml returns.
struct NvdaLog {
    bool running = true;
    std::int32_t ssml_result = 0;
    std::vector<std::string> calls;  // "ssml p2: ...", "text: ...", "cancel", "braille: ..."
};

class RecordingNvda : public NvdaClient {
public:
    explicit RecordingNvda(std::shared_ptr<NvdaLog> log) : log_(std::move(log)) {}
    // Returns 0 while the log says running and 1 otherwise.
    std::int32_t test_if_running() override { return log_->running ? 0 : 1; }
    std::int32_t speak_ssml(const std::string& ssml, std::int32_t symbol_level, std::int32_t priority,
                            bool asynchronous) override {
        // The entry format is "ssml s<level> p<priority> async|sync: <ssml>", for example "ssml s1
        // p2 async: <speak>…</speak>".
        log_->calls.push_back("ssml s" + std::to_string(symbol_level) + " p" +
                              std::to_string(priority) + (asynchronous ? " async" : " sync") +
                              ": " + ssml);
        // The call is recorded even when ssml_result tells the caller it failed.
        return log_->ssml_result;
    }
    // This call, cancel_speech and braille_message always return 0 and are recorded whether or not
    // running is set.
    std::int32_t speak_text(const std::string& text) override {
        log_->calls.push_back("text: " + text);
        return 0;
    }
    std::int32_t cancel_speech() override {
        log_->calls.push_back("cancel");
        return 0;
    }
    std::int32_t braille_message(const std::string& text) override {
        log_->calls.push_back("braille: " + text);
        return 0;
    }

private:
    std::shared_ptr<NvdaLog> log_;
};

// One JAWS say call. The defaulted == lets a test compare whole vectors of calls.
struct Spoken {
    std::string text;
    bool interrupt = false;
    bool operator==(const Spoken&) const = default;
};

struct JawsLog {
    bool running = true;
    std::vector<Spoken> said;
};

class RecordingJaws : public Jaws {
public:
    explicit RecordingJaws(std::shared_ptr<JawsLog> log) : log_(std::move(log)) {}
    bool say(const std::string& text, bool interrupt) override {
        // When the reader is not running, nothing is recorded and the caller is told the call
        // failed.
        if (!log_->running) return false;
        log_->said.push_back({text, interrupt});
        return true;
    }

private:
    std::shared_ptr<JawsLog> log_;
};

struct ScreenReaderLog {
    bool running = true;
    bool presents_notices = true;  // else it presents the live region
    int cuts = 0;
};

class RecordingScreenReader : public ScreenReaderRoute {
public:
    explicit RecordingScreenReader(std::shared_ptr<ScreenReaderLog> log) : log_(std::move(log)) {}
    bool screen_reader_running() override { return log_->running; }
    // This is false whenever the reader is not running, whatever the presents_notices flag holds.
    bool presents_notices() override { return log_->running && log_->presents_notices; }
    // Cuts are only counted, even while not running.
    void cut_speech() override { ++log_->cuts; }

private:
    std::shared_ptr<ScreenReaderLog> log_;
};

// Each say call keeps all four arguments. cancels counts cancel calls.
struct VoiceLog {
    struct Said {
        std::string text;
        bool interrupt = false;
        std::optional<std::string> voice_name;
        std::uint16_t rate = 0;
    };
    std::vector<Said> said;
    int cancels = 0;
};

class RecordingVoice : public VoiceEngine {
public:
    explicit RecordingVoice(std::shared_ptr<VoiceLog> log) : log_(std::move(log)) {}
    void say(const std::string& text, bool interrupt, const std::optional<std::string>& voice_name,
             std::uint16_t rate) override {
        log_->said.push_back({text, interrupt, voice_name, rate});
    }
    void cancel() override { ++log_->cancels; }

private:
    std::shared_ptr<VoiceLog> log_;
};

// A system with or without each back-end; every stand-in it makes records
// into the shared logs below.
class FakeSpeechPlatform : public SpeechPlatform {
public:
    bool nvda_installed = false;
    bool jaws_installed = false;
    bool screen_reader_route = false;
    int voice_failures_left = 0;  // make_voice_engine fails this many times first
    int voice_attempts = 0;
    bool foreground = true;
    // These logs are made with the platform and handed to every recorder it creates, so repeated
    // make_* calls write into one log.
    std::shared_ptr<NvdaLog> nvda = std::make_shared<NvdaLog>();
    std::shared_ptr<JawsLog> jaws = std::make_shared<JawsLog>();
    std::shared_ptr<ScreenReaderLog> screen_reader = std::make_shared<ScreenReaderLog>();
    std::shared_ptr<VoiceLog> voice = std::make_shared<VoiceLog>();

    // This and the next two factories return nullptr unless their flag is set.
    std::unique_ptr<NvdaClient> load_nvda() override {
        if (!nvda_installed) return nullptr;
        return std::make_unique<RecordingNvda>(nvda);
    }
    std::unique_ptr<Jaws> make_jaws() override {
        if (!jaws_installed) return nullptr;
        return std::make_unique<RecordingJaws>(jaws);
    }
    std::unique_ptr<ScreenReaderRoute> make_screen_reader_route() override {
        if (!screen_reader_route) return nullptr;
        return std::make_unique<RecordingScreenReader>(screen_reader);
    }
    std::unique_ptr<VoiceEngine> make_voice_engine() override {
        // Attempts are counted before the failure check, so failed calls count too. With
        // voice_failures_left = 2, the first two calls return nullptr, the third returns a
        // recorder, and voice_attempts ends at 3.
        ++voice_attempts;
        if (voice_failures_left > 0) {
            --voice_failures_left;
            return nullptr;
        }
        return std::make_unique<RecordingVoice>(voice);
    }
    bool has_foreground_window() override { return foreground; }
    // The fake never lists any voices.
    std::vector<proto::VoiceInfo> available_voices() override { return {}; }
};

}  // namespace orlune::testing
