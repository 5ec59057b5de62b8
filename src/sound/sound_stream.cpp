/*
 * Decodes sound files as they play through libsndfile's virtual I/O, whose size, seek, read and
 * tell callbacks go to a BufferedReader owned by the stream. open keeps only the WAV family, FLAC
 * and Ogg Vorbis. The stream holds the reader for as long as the decoder uses it, and the
 * destructor closes the decoder.
 */
#include "sound/sound_stream.h"

#include <sndfile.h>

#include <algorithm>
#include <limits>

namespace orlune::sound {

namespace {

sf_count_t vio_size(void* user) { return static_cast<BufferedReader*>(user)->size(); }

// SEEK_SET falls to the default with base 0, so its offset is absolute; SEEK_CUR at 100 with
// offset -20 goes to 80.
sf_count_t vio_seek(sf_count_t offset, int whence, void* user) {
    auto* reader = static_cast<BufferedReader*>(user);
    sf_count_t base = 0;
    switch (whence) {
        case SEEK_CUR: base = reader->tell(); break;
        case SEEK_END: base = reader->size(); break;
        default: break;
    }
    if (!reader->seek(base + offset)) {
        // A refused seek gives -1 instead of a position.
        return -1;
    }
    return reader->tell();
}

sf_count_t vio_read(void* out, sf_count_t count, void* user) {
    // Zero or negative counts read nothing, so the conversion to size_t never receives a negative
    // value.
    if (count <= 0) {
        return 0;
    }
    return static_cast<sf_count_t>(
        static_cast<BufferedReader*>(user)->read(out, static_cast<std::size_t>(count)));
}

// Files are opened for reading only; any write reports 0 bytes.
sf_count_t vio_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t vio_tell(void* user) { return static_cast<BufferedReader*>(user)->tell(); }

// Only the three formats the game ships and documents; libsndfile reads many
// more, and each extra parser is more code that a stray file can reach.
bool supported_format(int format) {
    const int major = format & SF_FORMAT_TYPEMASK;
    // The minor type is checked only for Ogg, whose container can hold codecs other than Vorbis.
    const int minor = format & SF_FORMAT_SUBMASK;
    switch (major) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_RF64:
        case SF_FORMAT_FLAC:
            return true;
        case SF_FORMAT_OGG:
            return minor == SF_FORMAT_VORBIS;
        default:
            return false;
    }
}

}  // namespace

SoundStream::~SoundStream() {
    if (file_ != nullptr) {
        sf_close(file_);
    }
}

Result<std::unique_ptr<SoundStream>> SoundStream::open(const std::filesystem::path& path) {
    using R = Result<std::unique_ptr<SoundStream>>;
    auto reader = BufferedReader::open(path);
    if (!reader) {
        return R::fail(reader.error());
    }
    // The stream exists before the decoder, so the reader pointer given to the callbacks stays
    // valid inside it.
    std::unique_ptr<SoundStream> stream(new SoundStream());
    stream->path_ = path;
    stream->reader_ = std::move(*reader);

    SF_VIRTUAL_IO io{vio_size, vio_seek, vio_read, vio_write, vio_tell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, stream->reader_.get());
    if (file == nullptr) {
        // With no handle yet, sf_strerror(nullptr) describes the failed open.
        return R::fail(sf_strerror(nullptr));
    }
    // Stored before the format check, so the destructor still closes a refused file when the
    // stream is dropped.
    stream->file_ = file;
    if (!supported_format(info.format)) {
        return R::fail(sf_error_number(SF_ERR_UNRECOGNISED_FORMAT));
    }
    stream->channels_ = info.channels;
    stream->sample_rate_ = info.samplerate;
    return R::ok(std::move(stream));
}

std::size_t SoundStream::read(float* out, std::size_t frames) {
    if (file_ == nullptr || frames == 0) {
        return 0;
    }
    // At most INT_MAX frames are asked for per call; the return value gives the true count.
    const auto want = static_cast<sf_count_t>(
        std::min<std::size_t>(frames, std::numeric_limits<int>::max()));
    const sf_count_t got = sf_readf_float(file_, out, want);
    // Zero and negative results both become 0, the end-of-stream value.
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

}  // namespace orlune::sound
