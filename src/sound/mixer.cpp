/*
 * Mixes decoded sounds for the audio device. add runs on the GUI thread: it gives each sound its
 * own SDL conversion stream to the output format and queues it in incoming_. mix runs on the audio
 * thread: it moves queued voices into active_ only when the lock comes free at once, mixes in
 * blocks of kBlockFrames, and moves done voices to finished_. The next add destroys those voices
 * outside the lock, so files are never closed on the audio thread.
 */
#include "sound/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace orlune::sound {

namespace {

// Frames per decoder read; decoded holds this many frames in the sound's own channel count.
constexpr std::size_t kDecodeFrames = 1024;
// Beyond these no real sound file goes; a damaged header could claim them and
// make the resampler allocate without bound.
constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 768000;
// Each sound holds an open file and costs mixing time; a flood of distinct
// names from the server must not exhaust either.
constexpr std::size_t kMaxVoices = 128;

}  // namespace

struct Mixer::Voice {
    std::unique_ptr<SoundStream> stream;
    SDL_AudioStream* convert = nullptr;
    std::vector<float> decoded;
    bool decoder_done = false;
    bool done = false;

    ~Voice() {
        if (convert != nullptr) {
            SDL_FreeAudioStream(convert);
        }
    }
};

Mixer::Mixer(MixFormat format) : format_(format) {
    // Reserved up front, so moving voices into active_ rarely allocates on the audio thread.
    active_.reserve(64);
    // block_ holds one block in the output format; at least one channel keeps it non-empty if the
    // channel count is zero or less.
    block_.resize(kBlockFrames * static_cast<std::size_t>(std::max(format_.channels, 1)));
}

Mixer::~Mixer() = default;

Result<std::monostate> Mixer::add(std::unique_ptr<SoundStream> stream) {
    using R = Result<std::monostate>;
    const int channels = stream->channels();
    const int rate = stream->sample_rate();
    if (channels < 1 || channels > kMaxChannels) {
        return R::fail(std::to_string(channels) + " canaux non pris en charge");
    }
    if (rate < 1 || rate > kMaxSampleRate) {
        return R::fail("fréquence de " + std::to_string(rate) + " Hz non prise en charge");
    }
    // playing() reflects the audio thread's last count plus adds since then, so this limit is
    // approximate.
    if (playing() >= kMaxVoices) {
        return R::fail("trop de sons simultanés");
    }
    auto voice = std::make_unique<Voice>();
    voice->convert = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(channels), rate,
                                        AUDIO_F32SYS, static_cast<Uint8>(format_.channels),
                                        format_.sample_rate);
    if (voice->convert == nullptr) {
        return R::fail(SDL_GetError());
    }
    voice->decoded.resize(kDecodeFrames * static_cast<std::size_t>(channels));
    voice->stream = std::move(stream);

    // The swapped-out voices are destroyed when to_free leaves scope, after the lock is released,
    // so mix never waits on their destructors.
    std::vector<std::unique_ptr<Voice>> to_free;
    {
        std::lock_guard lock(handover_);
        incoming_.push_back(std::move(voice));
        to_free.swap(finished_);
    }
    // Raised at once, so several adds between mixes see each other; mix later overwrites it with
    // the true count.
    playing_.fetch_add(1, std::memory_order_relaxed);
    return R::ok(std::monostate{});
}

bool Mixer::pull(Voice& voice, std::size_t frames) {
    // Bytes wanted from the converter: 1024 frames of stereo float is 1024 × 2 × 4 = 8192.
    const int want = static_cast<int>(frames * static_cast<std::size_t>(format_.channels) *
                                      sizeof(float));
    // Decodes and feeds the converter until it holds a full block or the decoder ends; a zero read
    // flushes the converter so its last resampled samples come out.
    while (!voice.decoder_done && SDL_AudioStreamAvailable(voice.convert) < want) {
        const std::size_t got = voice.stream->read(voice.decoded.data(), kDecodeFrames);
        if (got == 0) {
            voice.decoder_done = true;
            SDL_AudioStreamFlush(voice.convert);
            break;
        }
        const int bytes = static_cast<int>(got * static_cast<std::size_t>(voice.stream->channels()) *
                                           sizeof(float));
        // A failed put ends the voice as if decoding had finished.
        if (SDL_AudioStreamPut(voice.convert, voice.decoded.data(), bytes) != 0) {
            voice.decoder_done = true;
            break;
        }
    }
    const int got = SDL_AudioStreamGet(voice.convert, block_.data(), want);
    if (got > 0) {
        // After a short read the rest of the block is zeroed, so samples left by the previous
        // voice are not added again.
        std::fill(block_.begin() + got / static_cast<int>(sizeof(float)), block_.end(), 0.0f);
    } else {
        std::fill(block_.begin(), block_.end(), 0.0f);
    }
    return got > 0;
}

void Mixer::mix_block(float* out, std::size_t frames) {
    const std::size_t samples = frames * static_cast<std::size_t>(format_.channels);
    std::fill(out, out + samples, 0.0f);
    for (auto& voice : active_) {
        if (voice->done) {
            continue;
        }
        if (pull(*voice, frames)) {
            for (std::size_t i = 0; i < samples; ++i) {
                out[i] += block_[i];
            }
        }
        // A voice is done only when both its decoder and its converter are empty; done voices are
        // skipped until mix removes them.
        if (voice->decoder_done && SDL_AudioStreamAvailable(voice->convert) == 0) {
            voice->done = true;
        }
    }
}

void Mixer::mix(float* out, std::size_t frames) {
    // Never wait for the GUI thread: when it holds the hand-over, new sounds
    // start and finished ones leave on the next call.
    std::unique_lock lock(handover_, std::try_to_lock);
    // Without the lock, new voices wait for a later call, while the active ones still mix.
    if (lock.owns_lock()) {
        for (auto& voice : incoming_) {
            active_.push_back(std::move(voice));
        }
        incoming_.clear();
    }

    const std::size_t channels = static_cast<std::size_t>(format_.channels);
    while (frames > 0) {
        // Longer requests are split, so block_ never needs more than kBlockFrames frames.
        const std::size_t step = std::min(frames, kBlockFrames);
        mix_block(out, step);
        out += step * channels;
        frames -= step;
    }

    if (lock.owns_lock()) {
        // In-place compaction keeps the surviving voices in order; done voices move to finished_
        // for add to free.
        std::size_t keep = 0;
        for (std::size_t i = 0; i < active_.size(); ++i) {
            if (active_[i]->done) {
                finished_.push_back(std::move(active_[i]));
            } else if (keep != i) {
                active_[keep++] = std::move(active_[i]);
            } else {
                ++keep;
            }
        }
        active_.resize(keep);
        // Counted only under the lock, since incoming_ is read here.
        playing_.store(active_.size() + incoming_.size(), std::memory_order_relaxed);
    }
}

}  // namespace orlune::sound
