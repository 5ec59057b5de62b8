#include "app/store/transcript_rotation.h"

#include <algorithm>

namespace orlune {

// Picks files to delete from a folder listing, oldest first. Each file past the age limit goes,
// and then older files go while the running total exceeds the byte limit.
std::vector<std::string> transcripts_to_remove(std::vector<TranscriptFile> files, long today,
                                               TranscriptBounds bounds) {
    std::sort(files.begin(), files.end(),
              [](const TranscriptFile& a, const TranscriptFile& b) { return a.day < b.day; });
    std::uintmax_t total = 0;
    for (const auto& f : files) total += f.bytes;
    std::vector<std::string> removed;
    for (const auto& f : files) {
        if (f.day == today) continue;
        const bool too_old = today - f.day >= bounds.max_age_days;
        // A young file stays once the remaining total fits, and each removal lowers total.
        if (!too_old && total <= bounds.max_bytes) continue;
        removed.push_back(f.name);
        total -= f.bytes;
    }
    return removed;
}

}  // namespace orlune
