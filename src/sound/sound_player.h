#pragma once
// Plays sounds by name on the audio output.
namespace orlune::sound {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
};

}  // namespace orlune::sound
