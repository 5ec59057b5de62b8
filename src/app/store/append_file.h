#pragma once
// Adding bytes at the end of a file, for the session transcripts: what the
// call returns as written is in the system's hands, so a killed client
// loses none of it.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace orlune {

struct AppendOutcome {
    std::size_t written = 0;  // bytes now in the file, from the front of the data
    std::string error;        // empty when all of it was written
};

// Opens (creating it, readable by its owner only on Linux), appends and closes.
AppendOutcome append_to_file(const std::filesystem::path& file, std::string_view data);

}  // namespace orlune
