/*
 * Picks the index of the installed voice to use: an exact name match, or else index 0.
 */
#include "speech/voice_choice.h"

namespace orlune {

std::optional<std::size_t> choose_voice(const std::vector<std::string>& names,
                                        const std::optional<std::string>& requested) {
    if (names.empty()) return std::nullopt;
    if (requested) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == *requested) return i;
        }
    }
    // A name that is absent or not installed falls back to the first voice rather than to none.
    return 0;
}

}  // namespace orlune
