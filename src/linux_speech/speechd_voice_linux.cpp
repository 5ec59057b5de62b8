#include "linux_speech/speechd_voice.h"

#include "app/speech/spoken_lines.h"
#include "app/speech/voice_rate.h"

namespace orlune {

SpeechdVoice::SpeechdVoice(std::shared_ptr<SpeechdConnection> connection,
                           std::shared_ptr<const VoiceNamesCache> french_voices)
    : connection_(std::move(connection)), french_voices_(std::move(french_voices)) {
    sender_ = std::thread([this] { run(); });
}

SpeechdVoice::~SpeechdVoice() {
    commands_.close();
    sender_.join();
}

void SpeechdVoice::run() {
    while (auto command = commands_.next()) {
        switch (command->kind) {
            case SpeechdCommand::Kind::Say: connection_->say(command->text); break;
            case SpeechdCommand::Kind::Cancel: connection_->cancel(); break;
            case SpeechdCommand::Kind::SetRate: connection_->set_rate(command->rate); break;
            case SpeechdCommand::Kind::SetVoice: connection_->set_voice(command->text); break;
        }
    }
}

void SpeechdVoice::apply(const std::optional<std::string>& voice_name, std::uint16_t rate) {
    AppliedVoice wanted{voice_name, rate};
    if (applied_ == wanted) return;
    commands_.set_rate(speechd_rate(rate));
    auto names = french_voices_->get();
    // Until the voices are listed, only the rate is set; the voice is chosen
    // on a later text.
    if (!names) return;
    if (auto index = choose_voice(*names, voice_name)) commands_.set_voice((*names)[*index]);
    applied_ = wanted;
}

void SpeechdVoice::say(const std::string& text, bool interrupt,
                       const std::optional<std::string>& voice_name, std::uint16_t rate) {
    apply(voice_name, rate);
    if (interrupt) commands_.cancel();
    for (std::string_view line : spoken_lines(text)) commands_.say(std::string(line));
}

void SpeechdVoice::cancel() { commands_.cancel(); }

}  // namespace orlune
