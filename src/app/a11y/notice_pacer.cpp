/*
 * Holds notice texts in a queue and releases them by an estimate of when the screen reader stops
 * speaking: next_at is that estimate less the lead time, at least the minimum gap after the last
 * release, and take joins held texts into one chunk and moves the estimate on by its length.
 */
#include "app/a11y/notice_pacer.h"

#include <algorithm>

namespace orlune {

void NoticePacer::add(const std::vector<A11yNotice>& notices, double now) {
    bool cut = false;
    for (const A11yNotice& notice : notices) {
        if (notice.interrupt && !cut) {
            held_.clear();
            busy_until_ = now;
            cut = true;
        }
        held_.push_back(notice.text);
    }
}

std::size_t NoticePacer::key_pressed(double now) {
    const std::size_t dropped = held_.size();
    held_.clear();
    busy_until_ = now;
    return dropped;
}

std::optional<double> NoticePacer::next_at() const {
    if (held_.empty()) return std::nullopt;
    double at = busy_until_ - kAheadSeconds;
    if (last_shown_) at = std::max(at, *last_shown_ + kMinGapSeconds);
    return at;
}

std::optional<std::string> NoticePacer::take(double now) {
    const auto at = next_at();
    if (!at || now < *at) return std::nullopt;
    std::string text = std::move(held_.front());
    held_.pop_front();
    // Texts of 100 and 150 bytes join into one of 251, the line feed included.
    while (!held_.empty() && text.size() + 1 + held_.front().size() <= kChunkBytes) {
        text += '\n';
        text += held_.front();
        held_.pop_front();
    }
    // A 300-byte chunk adds 10 seconds after now or the current estimate, whichever is later.
    busy_until_ = std::max(busy_until_, now) + static_cast<double>(text.size()) / kCharsPerSecond;
    last_shown_ = now;
    return text;
}

}  // namespace orlune
