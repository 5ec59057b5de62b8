#include "app/markup/block_scanner.h"

#include <cstring>

namespace orlune {

namespace {

constexpr std::string_view kOpen = "&CLR[";
constexpr std::string_view kClose = "&ECL";
constexpr auto npos = std::string_view::npos;

// Whether `marker` stands at `at`, where "&" is already known to be; spelt
// out so that no library call is made for each "&".
bool marker_at(std::string_view text, std::size_t at, std::string_view marker) {
    if (text.size() - at < marker.size()) return false;
    for (std::size_t k = 1; k < marker.size(); ++k) {
        if (text[at + k] != marker[k]) return false;
    }
    return true;
}

std::size_t find_open(std::string_view text, std::size_t from) {
    while (from < text.size()) {
        const void* hit = std::memchr(text.data() + from, '&', text.size() - from);
        if (!hit) return npos;
        const auto amp = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        if (marker_at(text, amp, kOpen)) return amp;
        from = amp + 1;
    }
    return npos;
}

}  // namespace

std::optional<ColorBlock> BlockScanner::next() {
    const std::size_t size = text_.size();
    while (pos_ < size) {
        const std::size_t open = find_open(text_, pos_);
        if (open == npos) break;
        const std::size_t attrs = open + kOpen.size();
        if (!bracket_known_ || bracket_ < attrs) {
            bracket_ = text_.find(']', attrs);
            bracket_known_ = true;
        }
        // Later markers would meet the same missing "]".
        if (bracket_ == npos) break;
        const std::size_t content = bracket_ + 1;
        if (bracket_ == attrs || (dead_line_feed_ && content <= *dead_line_feed_)) {
            pos_ = open + 1;
            continue;
        }
        // Shortest content: stop at the first "&ECL", fail at a line feed.
        std::size_t i = content;
        while (i < size && text_[i] != '\n' &&
               !(text_[i] == '&' && marker_at(text_, i, kClose))) {
            ++i;
        }
        if (i == size) break;  // no "&ECL" ahead on any line
        if (text_[i] == '\n') {
            dead_line_feed_ = i;
            pos_ = open + 1;
            continue;
        }
        pos_ = i + kClose.size();
        return ColorBlock{open, pos_, text_.substr(attrs, bracket_ - attrs), text_.substr(content, i - content)};
    }
    pos_ = size;
    return std::nullopt;
}

}  // namespace orlune
