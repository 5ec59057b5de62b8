#pragma once
// Which old transcripts go, so the folder stays within its bounds.
#include <cstdint>
#include <string>
#include <vector>

namespace orlune {

struct TranscriptFile {
    std::string name;
    long day = 0;  // days since 1970-01-01
    std::uintmax_t bytes = 0;
};

struct TranscriptBounds {
    long max_age_days = 90;
    std::uintmax_t max_bytes = 200ull * 1024 * 1024;
};

// The files to remove, oldest first: every file 90 days old or older, then
// the oldest ones until the rest fit in the bytes allowed. Today's file is
// never removed, being the one written to.
std::vector<std::string> transcripts_to_remove(std::vector<TranscriptFile> files, long today,
                                               TranscriptBounds bounds);

}  // namespace orlune
