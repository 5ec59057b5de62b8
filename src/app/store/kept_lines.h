#pragma once
// Lists of lines kept in the settings store between runs: the review list
// and the command history.
#include <cstddef>
#include <string>
#include <vector>

namespace orlune {

inline constexpr const char* kReviewStoreKey = "revue";
inline constexpr const char* kHistoryStoreKey = "historique";

// What of a list goes to the settings file: the review list holds up to
// 16 MiB in a flood, and writing that at the close took the client more
// than the second its end may take. The newest lines are the ones a player
// looks for again after a restart; the transcript keeps all of them.
inline constexpr std::size_t kKeptLinesBytes = 1u << 20;

// A JSON array of texts: the newest `limit` of them at most, and of those
// the newest whole lines that fit in `max_bytes`.
std::string write_kept_lines(const std::vector<std::string>& lines, std::size_t limit,
                             std::size_t max_bytes = kKeptLinesBytes);
// Anything that is not an array of texts gives nothing; other items are skipped.
std::vector<std::string> read_kept_lines(const std::string& text, std::size_t limit);

}  // namespace orlune
