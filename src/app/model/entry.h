#pragma once
// One journal entry: a marked-up text, or an animated block with its start time.
#include <string>
#include <variant>

#include "common/shared_text.h"
#include "protocol/messages.h"

namespace orlune {

// The text is shared with the speech queue and the journal view's plain
// form: a text of megabytes is kept once.
struct TextEntry {
    SharedText text;
};

struct AnimEntry {
    proto::AnimSpec spec;
    double start_time = 0.0;
};

using Entry = std::variant<TextEntry, AnimEntry>;

inline constexpr std::size_t kJournalLimit = 100;

}  // namespace orlune
