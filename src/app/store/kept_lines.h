#pragma once
// Lists of lines kept in the settings store between runs: the review list
// and the command history.
#include <cstddef>
#include <string>
#include <vector>

namespace orlune {

inline constexpr const char* kReviewStoreKey = "revue";
inline constexpr const char* kHistoryStoreKey = "historique";

// A JSON array of texts, at most the newest `limit` of them.
std::string write_kept_lines(const std::vector<std::string>& lines, std::size_t limit);
// Anything that is not an array of texts gives nothing; other items are skipped.
std::vector<std::string> read_kept_lines(const std::string& text, std::size_t limit);

}  // namespace orlune
