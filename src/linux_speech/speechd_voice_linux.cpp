#include "linux_speech/speechd_voice.h"

#include <thread>

#include "speech/spoken_lines.h"
#include "speech/voice_rate.h"

namespace orlune {

SpeechdVoice::SpeechdVoice(std::shared_ptr<SpeechdConnection> connection,
                           std::shared_ptr<const VoiceNamesCache> french_voices)
    : connection_(std::move(connection)), french_voices_(std::move(french_voices)) {
    // The sender owns what it uses, so closing never waits on a daemon that
    // has stopped reading: the thread ends on its own once the queue closes.
    std::thread([commands = commands_, connection = connection_] { run(*commands, *connection); })
        .detach();
}

SpeechdVoice::~SpeechdVoice() { commands_->close(); }

void SpeechdVoice::run(SpeechdCommandQueue& commands, SpeechdConnection& connection) {
    while (auto command = commands.next()) {
        switch (command->kind) {
            case SpeechdCommand::Kind::Say: connection.say(command->text); break;
            case SpeechdCommand::Kind::Cancel: connection.cancel(); break;
            case SpeechdCommand::Kind::CancelAll: connection.cancel_all(); break;
            case SpeechdCommand::Kind::SetRate: connection.set_rate(command->rate); break;
            case SpeechdCommand::Kind::SetVoice: connection.set_voice(command->text); break;
        }
    }
}

void SpeechdVoice::apply(const std::optional<std::string>& voice_name, std::uint16_t rate) {
    AppliedVoice wanted{voice_name, rate};
    if (applied_ == wanted) return;
    commands_->set_rate(speechd_rate(rate));
    auto names = french_voices_->get();
    // Until the voices are listed, only the rate is set; the voice is chosen
    // on a later text.
    if (!names) return;
    if (auto index = choose_voice(*names, voice_name)) commands_->set_voice((*names)[*index]);
    applied_ = wanted;
}

void SpeechdVoice::say(const std::string& text, bool interrupt,
                       const std::optional<std::string>& voice_name, std::uint16_t rate) {
    apply(voice_name, rate);
    if (interrupt) commands_->cancel();
    for (std::string_view line : spoken_lines(text)) commands_->say(std::string(line));
}

void SpeechdVoice::cancel() { commands_->cancel(); }

}  // namespace orlune
