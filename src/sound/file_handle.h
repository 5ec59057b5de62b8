#pragma once
// An open regular file for reading, closed when the handle goes.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "common/result.h"

namespace orlune::sound {

class FileHandle {
public:
    FileHandle() = default;
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Refuses anything but a regular file, so a pipe or a device under a
    // sound name cannot block the caller.
    static Result<FileHandle> open_regular(const std::filesystem::path& path);

    std::int64_t size() const;
    // Reads up to n bytes at an absolute offset; -1 on error.
    std::int64_t read_at(std::int64_t offset, void* out, std::size_t n);

private:
    void close();
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace orlune::sound
