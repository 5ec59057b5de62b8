#pragma once
// Replacing a file so that a reader, or the next start after a crash or a
// power cut, sees either the old contents or the new, never a mix.
#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace orlune {

// Writes a temporary file in the same folder, flushes it to the disk and
// renames it over `file`. On failure `file` is untouched and the temporary
// file is gone.
Result<bool> write_file_atomically(const std::filesystem::path& file, std::string_view contents);

}  // namespace orlune
