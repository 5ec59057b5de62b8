#include "app/markup/strip_formatting.h"

namespace orlune {

std::string strip_formatting(std::string_view text) {
    constexpr auto npos = std::string_view::npos;
    constexpr std::string_view kOpen = "&CLR[";
    constexpr std::string_view kClose = "&ECL";
    std::string out;
    out.reserve(text.size());
    std::size_t kept_from = 0;
    std::size_t pos = 0;
    // Cached next "]": many unclosed markers must not make this quadratic.
    std::size_t bracket = 0;
    bool bracket_known = false;
    while (true) {
        const std::size_t amp = text.find('&', pos);
        if (amp == npos) break;
        const std::string_view rest = text.substr(amp);
        std::size_t cut_end = npos;
        if (rest.starts_with(kOpen)) {
            const std::size_t attrs = amp + kOpen.size();
            if (!bracket_known || bracket < attrs) {
                bracket = text.find(']', attrs);
                bracket_known = true;
            }
            if (bracket != npos) cut_end = bracket + 1;
        } else if (rest.starts_with(kClose)) {
            cut_end = amp + kClose.size();
        }
        if (cut_end == npos) {
            pos = amp + 1;
            continue;
        }
        out.append(text.substr(kept_from, amp - kept_from));
        kept_from = pos = cut_end;
    }
    out.append(text.substr(kept_from));
    return out;
}

}  // namespace orlune
