#pragma once
// An attribute part read as "key:value", the way the pattern "([^:]+):(.+)"
// finds its leftmost match ("." being any byte but a line feed): the key is
// the first run without ":" that is followed by ":" and one more character
// other than a line feed; the value runs from there to the next line feed.
#include <optional>
#include <string_view>

namespace orlune {

struct KeyValue {
    std::string_view key;
    std::string_view value;
    bool operator==(const KeyValue&) const = default;
};

std::optional<KeyValue> match_key_value(std::string_view part);

}  // namespace orlune
