#pragma once
// What the journal view keeps of each entry between frames: its styled runs
// and rows, made again only when its text, the column width or the font
// changes, and the line measures of its plain text, taken once. A frame then
// costs the rows on screen, not the length of the journal's text.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/anim/anim_kept.h"
#include "app/gui/text_layout.h"
#include "app/journal/journal_layout.h"
#include "app/markup/layout_job.h"
#include "app/markup/markup_style.h"
#include "app/model/entry.h"

namespace orlune {

// Everything a laid-out entry depends on besides the entry itself.
struct LayoutKey {
    float wrap_width = 0.0f;
    float first_row_min_height = 0.0f;
    MarkupStyle style;
    float fonts_size = 0.0f;  // the size the toolkit's fonts were made at
    bool operator==(const LayoutKey& other) const;
};

struct LaidOutText {
    LayoutKey key;
    LayoutJob job;
    TextLayout layout;
};

class JournalLayoutCache {
public:
    // Follows the journal, which only grows at the back, loses entries at
    // the front or empties: entries still there keep what was made for them.
    // Once per frame, before the entries are asked for.
    void follow(const std::deque<Entry>& journal);

    // For the entry at `index` of the journal last followed.
    const LineMeasure& measure(std::size_t index);
    // A text entry's words without their markup, as the screen reader has it.
    const std::string& plain_text(std::size_t index);
    template <class MakeJob>
    const LaidOutText& layout(std::size_t index, const LayoutKey& key, MakeJob&& make_job,
                              const GlyphAdvances& advances) {
        Record& r = records_[index];
        if (!r.laid_out || !(r.laid_out->key == key)) {
            r.laid_out.emplace();
            r.laid_out->key = key;
            r.laid_out->job.wrap_width = key.wrap_width;
            r.laid_out->job.first_row_min_height = key.first_row_min_height;
            make_job(r.laid_out->job);
            r.laid_out->layout = lay_out_text(r.laid_out->job, advances);
            ++layouts_made_;
        }
        return *r.laid_out;
    }

    // A number the entry keeps while it stays in the journal and no other
    // entry ever gets: its node in the accessibility tree keeps its id as
    // older entries leave, so a screen reader hears of one entry added, not
    // of every entry renamed.
    std::uint64_t serial(std::size_t index) const { return records_[index].serial; }

    // What an animated entry keeps between frames.
    AnimKept& anim_kept(std::size_t index) { return records_[index].anim; }

    // How many layouts were made since the start (for tests and benchmarks).
    std::size_t layouts_made() const { return layouts_made_; }

private:
    // Tells an entry from another that took its place in memory: its text's
    // place and length, and a hash of samples of it.
    struct Print {
        const void* data = nullptr;
        std::size_t size = 0;
        std::uint64_t hash = 0;
        double start_time = 0.0;
        bool operator==(const Print&) const = default;
    };
    static Print print_of(const Entry& entry);

    struct Record {
        const Entry* entry = nullptr;
        Print print;
        std::optional<LineMeasure> measure;
        std::optional<std::string> plain;
        std::optional<LaidOutText> laid_out;
        AnimKept anim;
        std::uint64_t serial = 0;
    };
    std::vector<Record> records_;
    std::uint64_t next_serial_ = 0;
    std::size_t layouts_made_ = 0;
};

}  // namespace orlune
