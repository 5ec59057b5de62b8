/*
 * Removes markers in one forward pass. The pass finds each "&", decides whether a marker starts
 * there and where it ends, and compacts the kept spans down over the cut ones. strip_formatting
 * runs the same pass on a copy, and may_hold_formatting only checks whether either marker appears.
 */
#include "app/markup/strip_formatting.h"

#include <cstring>

namespace orlune {

void strip_formatting_in_place(std::string& text) {
    constexpr auto npos = std::string::npos;
    constexpr std::string_view kOpen = "&CLR[";
    constexpr std::string_view kClose = "&ECL";
    // What is kept moves down over the markers; the text never grows.
    std::size_t written = 0;
    std::size_t kept_from = 0;
    std::size_t pos = 0;
    // Cached next "]": many unclosed markers must not make this quadratic.
    std::size_t bracket = 0;
    bool bracket_known = false;
    const std::string_view view(text);
    auto keep = [&](std::size_t from, std::size_t length) {
        // memmove rather than memcpy, because kept text slides left and the source and destination
        // may overlap.
        if (written != from && length > 0) std::memmove(text.data() + written, text.data() + from, length);
        written += length;
    };
    while (true) {
        const std::size_t amp = view.find('&', pos);
        if (amp == npos) break;
        const std::string_view rest = view.substr(amp);
        std::size_t cut_end = npos;
        if (rest.starts_with(kOpen)) {
            const std::size_t attrs = amp + kOpen.size();
            // A cached npos is reused as well: npos exceeds every offset, so after one failed
            // search no later marker searches again.
            if (!bracket_known || bracket < attrs) {
                bracket = view.find(']', attrs);
                bracket_known = true;
            }
            if (bracket != npos) cut_end = bracket + 1;
        } else if (rest.starts_with(kClose)) {
            cut_end = amp + kClose.size();
        }
        // An "&" that starts neither marker is left as text, and so is an "&CLR[" with no "]"
        // after it; the scan moves on one byte.
        if (cut_end == npos) {
            pos = amp + 1;
            continue;
        }
        keep(kept_from, amp - kept_from);
        // The bytes from cut_end up to the next marker form the next kept span.
        kept_from = pos = cut_end;
    }
    keep(kept_from, text.size() - kept_from);
    // written never exceeds the original size, so this only shrinks the text.
    text.resize(written);
}

bool may_hold_formatting(std::string_view text) {
    return text.find("&CLR[") != std::string_view::npos || text.find("&ECL") != std::string_view::npos;
}

std::string strip_formatting(std::string_view text) {
    std::string out(text);
    strip_formatting_in_place(out);
    return out;
}

}  // namespace orlune
