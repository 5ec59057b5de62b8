#include "linux_speech/speechd_voice.h"

#include "app/speech/spoken_lines.h"
#include "app/speech/voice_rate.h"

namespace orlune {

SpeechdVoice::SpeechdVoice(std::shared_ptr<SpeechdConnection> connection,
                           std::shared_ptr<const VoiceNamesCache> french_voices)
    : connection_(std::move(connection)), french_voices_(std::move(french_voices)) {}

void SpeechdVoice::apply(const std::optional<std::string>& voice_name, std::uint16_t rate) {
    AppliedVoice wanted{voice_name, rate};
    if (applied_ == wanted) return;
    connection_->set_rate(speechd_rate(rate));
    auto names = french_voices_->get();
    // Until the voices are listed, only the rate is set; the voice is chosen
    // on a later text.
    if (!names) return;
    if (auto index = choose_voice(*names, voice_name)) connection_->set_voice((*names)[*index]);
    applied_ = wanted;
}

void SpeechdVoice::say(const std::string& text, bool interrupt,
                       const std::optional<std::string>& voice_name, std::uint16_t rate) {
    apply(voice_name, rate);
    if (interrupt) connection_->cancel();
    for (std::string_view line : spoken_lines(text)) connection_->say(std::string(line));
}

void SpeechdVoice::cancel() { connection_->cancel(); }

}  // namespace orlune
