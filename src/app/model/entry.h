#pragma once
// One journal entry: a marked-up text, or an animated block with its start time.
#include <string>
#include <variant>

#include "protocol/messages.h"

namespace orlune {

struct TextEntry {
    std::string text;
};

struct AnimEntry {
    proto::AnimSpec spec;
    double start_time = 0.0;
};

using Entry = std::variant<TextEntry, AnimEntry>;

inline constexpr std::size_t kJournalLimit = 100;

}  // namespace orlune
