/*
 * Turns a list of lines into a JSON array of its newest entries and back, capping the count on
 * both ways and the bytes when writing.
 */
#include "app/store/kept_lines.h"

#include <nlohmann/json.hpp>

namespace orlune {

std::string write_kept_lines(const std::vector<std::string>& lines, std::size_t limit, std::size_t max_bytes) {
    nlohmann::json j = nlohmann::json::array();
    std::size_t first = lines.size();
    std::size_t bytes = 0;
    // Walks back from the newest line while both caps hold: lines of 3, 5 and 4 bytes with
    // max_bytes 8 keep only the last, since adding 5 would make 9.
    while (first > 0 && lines.size() - first < limit && bytes + lines[first - 1].size() <= max_bytes) {
        bytes += lines[--first].size();
    }
    for (std::size_t i = first; i < lines.size(); ++i) j.push_back(lines[i]);
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<std::string> read_kept_lines(const std::string& text, std::size_t limit) {
    std::vector<std::string> lines;
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_array()) return lines;
    for (const auto& item : j) {
        if (item.is_string()) lines.push_back(item.get<std::string>());
    }
    if (lines.size() > limit) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(limit));
    return lines;
}

}  // namespace orlune
