#include "app/anim/anim_kept.h"

#include <algorithm>

#include "app/anim/anim_layout.h"
#include "app/anim/anim_timing.h"

namespace orlune {

bool AnimFormKey::operator==(const AnimFormKey& other) const {
    return wrap_width == other.wrap_width && style.font_size == other.style.font_size &&
           style.foreground == other.style.foreground && fonts_size == other.fonts_size;
}

const std::string& AnimKept::plain_text(const proto::AnimSpec& spec) {
    if (!plain_) {
        plain_ = anim_plain_text(spec);
        ++made_;
    }
    return *plain_;
}

std::size_t AnimKept::max_rank(Color foreground, const proto::AnimSpec& spec) {
    // The rank counts glyphs, which the colour does not change.
    if (!max_rank_) {
        max_rank_ = anim_max_rank(foreground, spec);
        ++made_;
    }
    return *max_rank_;
}

std::pair<std::size_t, std::size_t> anim_tops_between(const std::vector<float>& tops, float top, float bottom) {
    if (tops.size() < 2) return {0, 0};
    const std::size_t lines = tops.size() - 1;
    // The first line that ends below `top`, then the first that starts at or below `bottom`.
    const auto first = std::upper_bound(tops.begin() + 1, tops.end(), top) - (tops.begin() + 1);
    const auto end = std::lower_bound(tops.begin(), tops.begin() + static_cast<std::ptrdiff_t>(lines), bottom) - tops.begin();
    const auto f = static_cast<std::size_t>(first);
    const auto e = static_cast<std::size_t>(end);
    return {std::min(f, lines), std::max(std::min(f, lines), std::min(e, lines))};
}

}  // namespace orlune
