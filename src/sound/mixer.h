#pragma once
// Mixes every started sound into one float stream at the output's rate and
// channel count. add() runs on the GUI thread, mix() on the audio thread;
// they meet only in a short, non-blocking hand-over.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "common/result.h"
#include "sound/sound_stream.h"

namespace orlune::sound {

struct MixFormat {
    int sample_rate = 48000;
    int channels = 2;
};

class Mixer {
public:
    explicit Mixer(MixFormat format);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    const MixFormat& format() const { return format_; }

    // GUI thread: sets up conversion to the mix format and queues the sound.
    // Fails when the sound's format cannot be converted.
    Result<std::monostate> add(std::unique_ptr<SoundStream> stream);

    // Audio thread: overwrites out with `frames` mixed frames (interleaved).
    void mix(float* out, std::size_t frames);

    // Sounds queued or playing, as last seen by the audio thread.
    std::size_t playing() const { return playing_.load(std::memory_order_relaxed); }

private:
    struct Voice;
    // Frames mixed per step; mix() splits longer requests.
    static constexpr std::size_t kBlockFrames = 1024;

    bool pull(Voice& voice, std::size_t frames);
    void mix_block(float* out, std::size_t frames);

    MixFormat format_;
    std::mutex handover_;
    std::vector<std::unique_ptr<Voice>> incoming_;  // guarded by handover_
    std::vector<std::unique_ptr<Voice>> finished_;  // guarded; freed by add()
    std::vector<std::unique_ptr<Voice>> active_;    // audio thread only
    std::vector<float> block_;                      // audio thread only
    std::atomic<std::size_t> playing_{0};
};

}  // namespace orlune::sound
