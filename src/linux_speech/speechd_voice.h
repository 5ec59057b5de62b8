#pragma once
// The system voice on Linux, spoken by Speech Dispatcher.
#include <memory>
#include <optional>

#include "linux_speech/speechd_command_queue.h"
#include "linux_speech/speechd_connection.h"
#include "speech/voice_choice.h"
#include "speech/voice_engine.h"
#include "speech/voice_names_cache.h"

namespace orlune {

class SpeechdVoice : public VoiceEngine {
public:
    SpeechdVoice(std::shared_ptr<SpeechdConnection> connection,
                 std::shared_ptr<const VoiceNamesCache> french_voices);
    ~SpeechdVoice() override;

    void say(const std::string& text, bool interrupt, const std::optional<std::string>& voice_name,
             std::uint16_t rate) override;
    void cancel() override;

private:
    void apply(const std::optional<std::string>& voice_name, std::uint16_t rate);
    static void run(SpeechdCommandQueue& commands, SpeechdConnection& connection);

    std::shared_ptr<SpeechdConnection> connection_;
    std::shared_ptr<const VoiceNamesCache> french_voices_;
    std::optional<AppliedVoice> applied_;
    // Shared with the sender thread, which may outlive the voice while the
    // daemon is slow to read.
    std::shared_ptr<SpeechdCommandQueue> commands_ = std::make_shared<SpeechdCommandQueue>();
};

}  // namespace orlune
