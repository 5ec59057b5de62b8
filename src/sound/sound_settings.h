#pragma once
// The sound rules sent by the server's theme: events and text triggers.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// The expression for a wildcard pattern: whole line, any case, "*" for any
// run of characters, "?" for exactly one, everything else literal.
std::string joker_to_regex(std::string_view pattern);

// True when the trigger's expression matches somewhere in the line.
bool trigger_matches(const Trigger& trigger, std::string_view line);

}  // namespace orlune::sound
