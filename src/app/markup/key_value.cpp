/*
 * Finds the leftmost start that is not a ":" and whose next ":" is followed by a byte other than a
 * line feed. The key runs from that start to the colon, and the value runs to the next line feed
 * or the end.
 */
#include "app/markup/key_value.h"

namespace orlune {

std::optional<KeyValue> match_key_value(std::string_view part) {
    std::size_t start = 0;
    while (start < part.size()) {
        // A key needs at least one non-colon byte, so a ":" cannot begin one.
        if (part[start] == ':') {
            ++start;
            continue;
        }
        const std::size_t colon = part.find(':', start);
        if (colon == std::string_view::npos) return std::nullopt;
        const std::size_t value = colon + 1;
        // "x::y" gives key "x" and value ":y", so the value may hold colons.
        if (value < part.size() && part[value] != '\n') {
            const std::size_t line_feed = part.find('\n', value);
            const std::size_t value_end = line_feed == std::string_view::npos ? part.size() : line_feed;
            return KeyValue{part.substr(start, colon - start), part.substr(value, value_end - value)};
        }
        // Every start before this colon meets the same dead end.
        start = value;
    }
    return std::nullopt;
}

}  // namespace orlune
