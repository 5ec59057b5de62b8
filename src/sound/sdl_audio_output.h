#pragma once
// The audio output: an SDL device in its own format, fed by the mixer from
// SDL's audio thread.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "common/result.h"
#include "sound/audio_output.h"
#include "sound/mixer.h"

namespace orlune::sound {

class SdlAudioOutput final : public AudioOutput {
public:
    ~SdlAudioOutput() override;

    // The default device, else the first other device that accepts; the
    // error is the default device's.
    static Result<std::unique_ptr<SdlAudioOutput>> open();

    Result<std::monostate> add(std::unique_ptr<SoundStream> stream) override;

    // The format the device was opened in.
    const SDL_AudioSpec& spec() const { return spec_; }

private:
    SdlAudioOutput() = default;
    static void callback(void* user, Uint8* out, int len);
    void fill(Uint8* out, int len);

    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    std::unique_ptr<Mixer> mixer_;
    std::vector<float> scratch_;  // audio thread only
};

// Writes float samples in an SDL sample format (clamped to [-1, 1]).
void convert_samples(const float* in, std::size_t count, SDL_AudioFormat format, Uint8* out);

}  // namespace orlune::sound
