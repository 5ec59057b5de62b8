#pragma once
// The sound rules sent by the server's theme: events and text triggers.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol/messages.h"

namespace re2 {
class RE2;
}

namespace orlune::sound {

struct Trigger {
    std::shared_ptr<const re2::RE2> regex;
    std::string sound;
};

struct SoundSettings {
    std::vector<Trigger> triggers;
    std::map<std::string, std::string> events;
    bool enabled = false;

    static SoundSettings from_theme(const proto::ThemeParams& theme);
};

// A compiled trigger, or nothing when the pattern is refused.
std::optional<Trigger> compile_trigger(const proto::TextTrigger& trigger);

}  // namespace orlune::sound
