/*
 * Reports whether a screen reader runs and presents notices from a shared ScreenReaderStatus.
 * Speech cuts are queued for a detached thread with its own Speech Dispatcher connection, named
 * "lecteur-ecran". The thread holds the queue by shared_ptr, and it ends when the destructor
 * closes the queue.
 */
#include "linux_speech/speechd_screen_reader.h"

#include <chrono>
#include <thread>

#include "common/log.h"
#include "linux_speech/screen_reader_status.h"
#include "linux_speech/speechd_connection.h"

namespace orlune {
namespace {

constexpr auto kReaderRetryDelay = std::chrono::seconds(5);

}  // namespace

SpeechdScreenReader::SpeechdScreenReader(std::optional<std::string> socket_path,
                                         std::shared_ptr<ScreenReaderStatus> status)
    : status_(std::move(status)) {
    // The thread captures copies of the queue pointer and path, and it is detached so the route
    // never waits on the daemon.
    std::thread([commands = commands_, socket_path = std::move(socket_path)] { run(*commands, socket_path); })
        .detach();
}

// Closing makes next() return nothing, so the thread exits after any command it is sending.
SpeechdScreenReader::~SpeechdScreenReader() { commands_->close(); }

// A null status reads as no screen reader.
bool SpeechdScreenReader::screen_reader_running() { return status_ && status_->running(); }

bool SpeechdScreenReader::presents_notices() { return status_ && status_->presents_notices(); }

// Repeated cuts waiting in the queue collapse into one.
void SpeechdScreenReader::cut_speech() { commands_->cancel_all(); }

void SpeechdScreenReader::run(SpeechdCommandQueue& commands, const std::optional<std::string>& socket_path) {
    std::unique_ptr<SpeechdConnection> connection;
    std::optional<std::chrono::steady_clock::time_point> failed_at;
    bool warned = false;
    // Connected on the first request: a daemon that cannot be reached is
    // asked again a while later, and requests meanwhile are dropped.
    auto connect = [&] {
        const auto now = std::chrono::steady_clock::now();
        // Within 5 seconds of a failure no new attempt is made, so the command that triggered this
        // call is dropped.
        if (failed_at && now - *failed_at < kReaderRetryDelay) return;
        // Autospawn only when no socket is named, as in SpeechdPlatform.
        auto opened = SpeechdConnection::open(socket_path, !socket_path, "lecteur-ecran");
        if (!opened) {
            if (!warned) log_info("Speech Dispatcher injoignable : {}", opened.error());
            warned = true;
            failed_at = now;
            return;
        }
        connection = std::move(*opened);
    };
    while (auto command = commands.next()) {
        if (!connection) connect();
        // Without a connection the command is discarded rather than kept for later.
        if (!connection) continue;
        switch (command->kind) {
            case SpeechdCommand::Kind::Say: connection->say(command->text); break;
            case SpeechdCommand::Kind::Cancel: connection->cancel(); break;
            case SpeechdCommand::Kind::CancelAll: connection->cancel_all(); break;
            case SpeechdCommand::Kind::SetRate: connection->set_rate(command->rate); break;
            case SpeechdCommand::Kind::SetVoice: connection->set_voice(command->text); break;
        }
    }
}

}  // namespace orlune
