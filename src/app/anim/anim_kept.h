#pragma once
// What an animated block keeps between frames. Each piece reads every line
// of the block, so it is made once (the laid-out forms once per width and
// style), and a frame then costs the lines in view.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/text_layout.h"
#include "app/markup/layout_job.h"
#include "app/markup/markup_style.h"
#include "protocol/messages.h"

namespace orlune {

// What a laid-out form depends on besides the block itself.
struct AnimFormKey {
    float wrap_width = 0.0f;
    MarkupStyle style;
    float fonts_size = 0.0f;
    bool operator==(const AnimFormKey& other) const;
};

// One text laid out once: the unboxed block at rest, or the block as a
// screen-reader player gets it.
struct AnimLaidText {
    AnimFormKey key;
    LayoutJob job;
    TextLayout layout;
};

// The boxed block at rest: where each line starts under the header.
struct AnimLineTops {
    AnimFormKey key;
    float header_height = 0.0f;
    std::vector<float> tops;  // from the first line's top; one more for the end
};

class AnimKept {
public:
    // The block's text for the accessibility tree.
    const std::string& plain_text(const proto::AnimSpec& spec);
    // The largest converge rank over the block's lines.
    std::size_t max_rank(Color foreground, const proto::AnimSpec& spec);

    // A form laid out by `make` (which fills the job) and `lay_out`, kept
    // while its key holds. `which` tells the rest form from the static one.
    enum class Form { Rest, Static };
    template <class Make, class LayOut>
    const AnimLaidText& laid(Form which, const AnimFormKey& key, Make&& make, LayOut&& lay_out) {
        auto& slot = which == Form::Rest ? rest_ : static_;
        if (!slot || !(slot->key == key)) {
            slot.emplace();
            slot->key = key;
            slot->job.wrap_width = key.wrap_width;
            make(slot->job);
            slot->layout = lay_out(slot->job);
            ++forms_made_;
        }
        return *slot;
    }
    // `measure` gives the height of the header (index npos) and of each line.
    template <class Measure>
    const AnimLineTops& line_tops(const proto::AnimSpec& spec, const AnimFormKey& key, Measure&& measure) {
        if (!tops_ || !(tops_->key == key)) {
            tops_.emplace();
            tops_->key = key;
            tops_->header_height = measure(kHeader);
            tops_->tops.reserve(spec.lines.size() + 1);
            float y = 0.0f;
            for (std::size_t i = 0; i < spec.lines.size(); ++i) {
                tops_->tops.push_back(y);
                y += measure(i);
            }
            tops_->tops.push_back(y);
            ++forms_made_;
        }
        return *tops_;
    }
    static constexpr std::size_t kHeader = static_cast<std::size_t>(-1);

    // How many pieces were made since the start (for tests and benchmarks).
    std::size_t made() const { return made_ + forms_made_; }

private:
    std::optional<std::string> plain_;
    std::optional<std::size_t> max_rank_;
    std::optional<AnimLaidText> rest_;
    std::optional<AnimLaidText> static_;
    std::optional<AnimLineTops> tops_;
    std::size_t made_ = 0;
    std::size_t forms_made_ = 0;
};

// The lines of a boxed block at rest that meet the band [top, bottom), as
// an index range, given each line's top (and the end) from `tops`.
std::pair<std::size_t, std::size_t> anim_tops_between(const std::vector<float>& tops, float top, float bottom);

}  // namespace orlune
