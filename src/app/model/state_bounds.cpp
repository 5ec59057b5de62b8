/*
 * Names each kind of bound for the log, and cuts a single text or a list of parts to a byte bound,
 * ending whatever was cut with kCutMark.
 */
#include "app/model/state_bounds.h"

#include <algorithm>

namespace orlune {

std::string_view state_bound_name(StateBound bound) {
    switch (bound) {
    case StateBound::EntryText: return "texte du journal";
    case StateBound::Journal: return "journal";
    case StateBound::Anim: return "bloc animé";
    case StateBound::Title: return "titre";
    case StateBound::AlarmMessage: return "message d'alarme";
    case StateBound::Alarms: return "alarmes";
    case StateBound::List: return "liste";
    case StateBound::Chapter: return "chapitre";
    case StateBound::Book: return "livre";
    case StateBound::MapRooms: return "salles de la carte";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

bool cut_text(std::string& text, std::size_t limit) {
    if (text.size() <= limit) return false;
    // The subtraction stops at zero, so a limit below the mark's size keeps no text and leaves the
    // mark alone, which is then longer than the limit.
    std::size_t keep = limit > kCutMark.size() ? limit - kCutMark.size() : 0;
    // Back to the start of a character: never half of one.
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    // The mark goes in before the trim: added after it, it would double the
    // kept text's storage.
    text.resize(keep);
    text += kCutMark;
    // Frees the capacity still sized for the long original text.
    text.shrink_to_fit();
    return true;
}

// Example with parts "ab", "cd", "ef", one separator byte and a limit of 6: "ab" gives a total of
// 2 and "cd" gives 5, but "ef" would reach 8. Its room is then 6-5-1=0, less than the mark, so
// "ef" becomes the mark alone and all three parts stay.
bool cut_parts(std::vector<std::string>& parts, std::size_t sep_bytes, std::size_t limit) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t sep = i > 0 ? sep_bytes : 0;
        if (total + sep + parts[i].size() <= limit) {
            total += sep + parts[i].size();
            continue;
        }
        // Zero instead of a wrapped value when the total plus the separator already reaches the
        // limit.
        const std::size_t room = limit > total + sep ? limit - total - sep : 0;
        if (room >= kCutMark.size()) {
            cut_text(parts[i], room);
        } else {
            parts[i] = kCutMark;
        }
        // Drops every part after the one that crossed the limit.
        parts.resize(i + 1);
        return true;
    }
    return false;
}

}  // namespace orlune
