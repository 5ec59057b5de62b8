#pragma once
// A read-only file behind an 8 KiB buffer, with the seek and size calls the
// decoder needs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "common/result.h"
#include "sound/file_handle.h"

namespace orlune::sound {

class BufferedReader {
public:
    static constexpr std::size_t kBufferSize = 8192;

    static Result<std::unique_ptr<BufferedReader>> open(const std::filesystem::path& path);

    std::int64_t size() const { return size_; }
    std::int64_t tell() const { return pos_; }
    // Moves to an absolute offset; false when it lies outside the file.
    bool seek(std::int64_t offset);
    // Copies up to n bytes; fewer at the end of the file or on a read error.
    std::size_t read(void* out, std::size_t n);

private:
    explicit BufferedReader(FileHandle file, std::int64_t size)
        : file_(std::move(file)), size_(size) {}

    FileHandle file_;
    std::int64_t size_ = 0;
    std::int64_t pos_ = 0;         // logical position
    std::int64_t buf_start_ = 0;   // file offset of buf_[0]
    std::size_t buf_len_ = 0;      // valid bytes in buf_
    std::array<unsigned char, kBufferSize> buf_{};
};

}  // namespace orlune::sound
