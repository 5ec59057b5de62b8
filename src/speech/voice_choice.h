#pragma once
// Which installed voice serves a requested name, and when to apply it again.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orlune {

// The voice name and rate last applied to a system voice.
struct AppliedVoice {
    std::optional<std::string> voice_name;
    std::uint16_t rate = 100;
    bool operator==(const AppliedVoice&) const = default;
};

// The entry named exactly as asked, else the first one; nothing for an
// empty list.
std::optional<std::size_t> choose_voice(const std::vector<std::string>& names,
                                        const std::optional<std::string>& requested);

}  // namespace orlune
