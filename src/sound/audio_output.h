#pragma once
// Where started sounds go. The product uses the SDL output; tests use a
// recording stand-in.
#include <memory>
#include <variant>

#include "common/result.h"
#include "sound/sound_stream.h"

namespace orlune::sound {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Hands a started decoder to the mixer, which plays it to its end
    // alongside the others. Fails when the output cannot take it.
    virtual Result<std::monostate> add(std::unique_ptr<SoundStream> stream) = 0;
};

}  // namespace orlune::sound
