#pragma once
// A sound file being decoded as it plays: WAV, Ogg Vorbis or FLAC read
// through an 8 KiB buffer, never loaded whole.
#include <cstddef>
#include <filesystem>
#include <memory>

#include "common/result.h"
#include "sound/buffered_reader.h"

struct sf_private_tag;

namespace orlune::sound {

class SoundStream {
public:
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Opens the file and starts its decoder; the error is the system's or
    // the decoder's description.
    static Result<std::unique_ptr<SoundStream>> open(const std::filesystem::path& path);

    int channels() const { return channels_; }
    int sample_rate() const { return sample_rate_; }
    const std::filesystem::path& path() const { return path_; }

    // Decodes up to `frames` frames of interleaved 32-bit float samples into
    // out (frames * channels() values); 0 at the end or on damaged data.
    std::size_t read(float* out, std::size_t frames);

private:
    SoundStream() = default;

    std::filesystem::path path_;
    std::unique_ptr<BufferedReader> reader_;
    sf_private_tag* file_ = nullptr;
    int channels_ = 0;
    int sample_rate_ = 0;
};

}  // namespace orlune::sound
