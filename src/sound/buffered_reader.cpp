/*
 * Serves reads of a regular file through one 8 KiB window. The window is refilled by positioned
 * reads at the logical position, so seek only moves a number and costs no I/O.
 */
#include "sound/buffered_reader.h"

#include <algorithm>
#include <cstring>

namespace orlune::sound {

Result<std::unique_ptr<BufferedReader>> BufferedReader::open(const std::filesystem::path& path) {
    auto file = FileHandle::open_regular(path);
    if (!file) {
        return Result<std::unique_ptr<BufferedReader>>::fail(file.error());
    }
    // The size is taken once at open, and seek checks its bounds against this value even if the
    // file later changes.
    const std::int64_t size = file->size();
    return Result<std::unique_ptr<BufferedReader>>::ok(
        std::unique_ptr<BufferedReader>(new BufferedReader(std::move(*file), size)));
}

bool BufferedReader::seek(std::int64_t offset) {
    // Seeking to exactly size_ is allowed; the next read then returns zero.
    if (offset < 0 || offset > size_) {
        return false;
    }
    pos_ = offset;
    return true;
}

std::size_t BufferedReader::read(void* out, std::size_t n) {
    auto* dst = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    while (done < n) {
        const bool in_buffer =
            pos_ >= buf_start_ && pos_ < buf_start_ + static_cast<std::int64_t>(buf_len_);
        // Bytes already in the window are copied first. With the window at 0..8191 and pos 8000, a
        // 500-byte read takes 192 bytes here and then refills from 8192.
        if (in_buffer) {
            const auto at = static_cast<std::size_t>(pos_ - buf_start_);
            const std::size_t take = std::min(n - done, buf_len_ - at);
            std::memcpy(dst + done, buf_.data() + at, take);
            done += take;
            pos_ += static_cast<std::int64_t>(take);
            continue;
        }
        // Large reads skip the buffer rather than copying through it.
        if (n - done >= kBufferSize) {
            // A positioned read straight into the caller's memory, which leaves the window
            // untouched.
            const std::int64_t got = file_.read_at(pos_, dst + done, n - done);
            if (got <= 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
            pos_ += got;
            continue;
        }
        const std::int64_t got = file_.read_at(pos_, buf_.data(), kBufferSize);
        // An empty or failed refill empties the window, so old bytes cannot be served for the new
        // position.
        if (got <= 0) {
            buf_len_ = 0;
            break;
        }
        buf_start_ = pos_;
        buf_len_ = static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace orlune::sound
