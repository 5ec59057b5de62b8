/*
 * Opens an SDL audio device and feeds it from a Mixer. open initialises the audio subsystem and
 * asks for the default device in its own format; if that fails, it tries each listed device in
 * turn. It then builds the Mixer with the rate and channels the device granted and unpauses the
 * device. SDL calls callback on its audio thread. When the device takes native floats, the buffer
 * is filled directly; for other sample formats it goes through scratch_ and convert_samples.
 */
#include "sound/sdl_audio_output.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orlune::sound {

namespace {

// Frames per callback asked of the device: about 20 ms at 48 kHz.
constexpr Uint16 kDeviceFrames = 1024;

// Writes the low `bytes` bytes of value in the given order: 0x1234 with 2 bytes gives 34 12
// little-endian and 12 34 big-endian.
void put_bytes(Uint8* out, std::uint32_t value, int bytes, bool big_endian) {
    for (int i = 0; i < bytes; ++i) {
        const int shift = big_endian ? (bytes - 1 - i) * 8 : i * 8;
        out[i] = static_cast<Uint8>(value >> shift);
    }
}

SDL_AudioSpec wanted_spec(const SDL_AudioSpec* device_format) {
    SDL_AudioSpec want{};
    // Only a described format with a positive rate and channel count is copied; otherwise 48 kHz
    // stereo native float is asked for.
    if (device_format != nullptr && device_format->freq > 0 && device_format->channels > 0) {
        want.freq = device_format->freq;
        want.format = device_format->format;
        want.channels = device_format->channels;
    } else {
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
    }
    want.samples = kDeviceFrames;
    return want;
}

}  // namespace

void convert_samples(const float* in, std::size_t count, SDL_AudioFormat format, Uint8* out) {
    const int bytes = SDL_AUDIO_BITSIZE(format) / 8;
    const bool big = SDL_AUDIO_ISBIGENDIAN(format);
    for (std::size_t i = 0; i < count; ++i, out += bytes) {
        // NaN becomes silence, and every other value is clamped to [-1, 1] before scaling.
        const float x = std::isnan(in[i]) ? 0.0f : std::clamp(in[i], -1.0f, 1.0f);
        std::uint32_t v = 0;
        if (SDL_AUDIO_ISFLOAT(format)) {
            std::memcpy(&v, &x, sizeof v);
        } else if (bytes == 1) {
            // x = 0.5 gives 64: signed 8-bit stores it as is, and unsigned adds 128 to give 192.
            const auto s = static_cast<int>(std::lrintf(x * 127.0f));
            v = SDL_AUDIO_ISSIGNED(format) ? static_cast<std::uint8_t>(static_cast<std::int8_t>(s))
                                           : static_cast<std::uint8_t>(s + 128);
        } else if (bytes == 2) {
            // For 16-bit, -1.0 gives -32767 and 1.0 gives 32767; unsigned adds the 32768 midpoint.
            const auto s = static_cast<int>(std::lrintf(x * 32767.0f));
            v = SDL_AUDIO_ISSIGNED(format) ? static_cast<std::uint16_t>(static_cast<std::int16_t>(s))
                                           : static_cast<std::uint16_t>(s + 32768);
        } else {
            // Any width other than 1 or 2 bytes is written as signed 32-bit, scaled in double to
            // keep precision.
            const auto s = static_cast<std::int32_t>(std::lrint(static_cast<double>(x) * 2147483647.0));
            v = static_cast<std::uint32_t>(s);
        }
        put_bytes(out, v, bytes, big);
    }
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
    }
    // Balances the SDL_InitSubSystem made in open, including when open fails after it.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Result<std::unique_ptr<SdlAudioOutput>> SdlAudioOutput::open() {
    using R = Result<std::unique_ptr<SdlAudioOutput>>;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return R::fail(SDL_GetError());
    }
    // From here the destructor balances the init.
    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput());

    // The default device in its own format. Drivers that cannot describe it
    // get a common format, and SDL_AUDIO_ALLOW_ANY_CHANGE lets the device
    // answer with whatever it prefers.
    char* default_name = nullptr;
    SDL_AudioSpec default_format{};
    const bool described = SDL_GetDefaultAudioInfo(&default_name, &default_format, 0) == 0;
    // Only the format is used; the name string is released at once.
    SDL_free(default_name);
    SDL_AudioSpec want = wanted_spec(described ? &default_format : nullptr);
    want.callback = &SdlAudioOutput::callback;
    want.userdata = out.get();
    SDL_AudioSpec have{};
    // A null name opens the default device, and `have` receives the format the device actually
    // granted.
    out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);

    if (out->device_ == 0) {
        // The default device's error is kept, since the fallback attempts overwrite SDL's error
        // text.
        const std::string default_error = SDL_GetError();
        const int count = SDL_GetNumAudioDevices(0);
        for (int i = 0; i < count && out->device_ == 0; ++i) {
            const char* listed = SDL_GetAudioDeviceName(i, 0);
            if (listed == nullptr) {
                continue;
            }
            const std::string name = listed;
            SDL_AudioSpec format{};
            const bool known = SDL_GetAudioDeviceSpec(i, 0, &format) == 0;
            // Each listed device is tried in its own format, or the common one when its format is
            // unknown; the loop stops at the first device that opens.
            want = wanted_spec(known ? &format : nullptr);
            want.callback = &SdlAudioOutput::callback;
            want.userdata = out.get();
            out->device_ =
                SDL_OpenAudioDevice(name.c_str(), 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
        }
        if (out->device_ == 0) {
            return R::fail(default_error);
        }
    }

    // The device starts paused, so the callback cannot run before the mixer
    // exists.
    out->spec_ = have;
    out->mixer_ = std::make_unique<Mixer>(MixFormat{have.freq, have.channels});
    // scratch_ holds at least kDeviceFrames frames, even if the device granted a smaller buffer.
    out->scratch_.resize(static_cast<std::size_t>(std::max<int>(have.samples, kDeviceFrames)) *
                         have.channels);
    // Unpaused only after spec_, the mixer and scratch_ are set, since fill reads all three.
    SDL_PauseAudioDevice(out->device_, 0);
    return R::ok(std::move(out));
}

Result<std::monostate> SdlAudioOutput::add(std::unique_ptr<SoundStream> stream) {
    return mixer_->add(std::move(stream));
}

void SdlAudioOutput::callback(void* user, Uint8* out, int len) {
    static_cast<SdlAudioOutput*>(user)->fill(out, len);
}

void SdlAudioOutput::fill(Uint8* out, int len) {
    const auto channels = static_cast<std::size_t>(spec_.channels);
    // Bytes per interleaved frame: 2 channels of 16-bit is 4.
    const auto frame_bytes = channels * (SDL_AUDIO_BITSIZE(spec_.format) / 8);
    std::size_t frames = static_cast<std::size_t>(len) / frame_bytes;
    // A len that is not a whole number of frames leaves a tail, which is filled with the device's
    // silence value.
    const std::size_t tail = static_cast<std::size_t>(len) - frames * frame_bytes;

    if (spec_.format == AUDIO_F32SYS) {
        // Native float output is mixed straight into SDL's buffer, with no copy.
        mixer_->mix(reinterpret_cast<float*>(out), frames);
        out += frames * frame_bytes;
    } else {
        // Other formats are mixed into scratch_ one chunk at a time and converted into the buffer.
        const std::size_t chunk = scratch_.size() / channels;
        while (frames > 0) {
            const std::size_t n = std::min(frames, chunk);
            mixer_->mix(scratch_.data(), n);
            convert_samples(scratch_.data(), n * channels, spec_.format, out);
            out += n * frame_bytes;
            frames -= n;
        }
    }
    if (tail > 0) {
        std::memset(out, spec_.silence, tail);
    }
}

}  // namespace orlune::sound
