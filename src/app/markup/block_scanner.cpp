#include "app/markup/block_scanner.h"

namespace orlune {

namespace {
constexpr std::string_view kOpen = "&CLR[";
constexpr std::string_view kClose = "&ECL";
}  // namespace

std::size_t BlockScanner::ForwardFind::find(std::string_view text, std::size_t from) {
    if (!known || at < from) {
        at = text.find(needle, from);
        known = true;
    }
    return at;
}

std::optional<ColorBlock> BlockScanner::next() {
    constexpr auto npos = std::string_view::npos;
    while (pos_ < text_.size()) {
        const std::size_t open = text_.find(kOpen, pos_);
        if (open == npos) break;
        const std::size_t attrs = open + kOpen.size();
        const std::size_t bracket = bracket_.find(text_, attrs);
        // Later markers would meet the same missing "]" or "&ECL".
        if (bracket == npos) break;
        if (bracket == attrs) {
            pos_ = open + 1;
            continue;
        }
        const std::size_t content = bracket + 1;
        const std::size_t close = close_.find(text_, content);
        if (close == npos) break;
        if (line_feed_.find(text_, content) < close) {
            pos_ = open + 1;
            continue;
        }
        pos_ = close + kClose.size();
        return ColorBlock{open, pos_, text_.substr(attrs, bracket - attrs),
                          text_.substr(content, close - content)};
    }
    pos_ = text_.size();
    return std::nullopt;
}

}  // namespace orlune
