/*
 * Walks the text from the front, counting spaces and copying each complete "&CLR[...]" opening
 * marker into the rest. It stops at the first other byte; the rest is those markers followed by
 * the remainder unchanged.
 */
#include "app/markup/leading_spaces.h"

namespace orlune {

std::pair<std::size_t, std::string> split_leading_spaces(std::string_view text) {
    constexpr std::string_view kOpen = "&CLR[";
    std::size_t count = 0;
    std::string rest;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text.substr(pos).starts_with(kOpen)) {
            const std::size_t bracket = text.find(']', pos);
            // An unclosed "&CLR[" ends the leading part, and it stays in the rest with everything
            // after it.
            if (bracket == std::string_view::npos) break;
            rest.append(text.substr(pos, bracket + 1 - pos));
            pos = bracket + 1;
        } else if (text[pos] == ' ') {
            ++count;
            ++pos;
        } else {
            break;
        }
    }
    rest.append(text.substr(pos));
    return {count, std::move(rest)};
}

}  // namespace orlune
