/*
 * Keeps what the journal view made for each entry in a record that follows the entry from frame to
 * frame. follow() matches the journal's entries against the records by address and by a print of
 * their text. It moves kept records over and gives each new entry a fresh record with the next
 * serial. measure(), plain_text() and layout() fill a record's parts the first time they are asked
 * for. Indices refer to the journal as it was at the last follow(), so that call comes first.
 */
#include "app/journal/journal_layout_cache.h"

#include "app/markup/strip_formatting.h"
#include "common/text.h"
#include "common/text_print.h"

#include <string_view>
#include <utility>
#include <variant>

namespace orlune {

bool LayoutKey::operator==(const LayoutKey& other) const {
    // Two keys match on these six fields alone; a change in any one of them lays the entry out
    // again.
    return wrap_width == other.wrap_width && first_row_min_height == other.first_row_min_height &&
           style.font_size == other.style.font_size && style.foreground == other.style.foreground &&
           style.background == other.style.background && fonts_size == other.fonts_size;
}

JournalLayoutCache::Print JournalLayoutCache::print_of(const Entry& entry) {
    if (const auto* text = std::get_if<TextEntry>(&entry)) {
        // A text entry is told by its bytes' address and length and a sampled hash; its start time
        // stays zero.
        return Print{text->text.data(), text->text.size(), sampled_text_hash(text->text), 0.0};
    }
    const auto& anim = std::get<AnimEntry>(entry);
    // An animation is told by its line array's address and count, a hash of its first line (empty
    // when there is none) mixed with its id, and its start time. A restarted animation therefore
    // gets a new record.
    const std::string_view first = anim.spec.lines.empty() ? std::string_view() : anim.spec.lines.front();
    return Print{anim.spec.lines.data(), anim.spec.lines.size(), sampled_text_hash(first) ^ sampled_text_hash(anim.spec.id),
                 anim.start_time};
}

void JournalLayoutCache::follow(const std::deque<Entry>& journal) {
    std::vector<Record> kept;
    kept.reserve(journal.size());
    // The oldest entry still there, then the ones after it in order; the
    // first that does not match and all after it are new.
    std::size_t next = records_.size();
    // The search runs only on a journal with entries. An empty journal, or a front entry with no
    // record, leaves `next` at the end, so every entry is made new.
    if (!journal.empty()) {
        for (std::size_t i = 0; i < records_.size(); ++i) {
            if (records_[i].entry == &journal.front()) {
                next = i;
                break;
            }
        }
    }
    for (const auto& entry : journal) {
        const Print print = print_of(entry);
        // Records are taken in order from `next`. With records for A, B, C, D and a journal of C,
        // D, E, C and D keep theirs and E gets a new one; records before the front are dropped.
        if (next < records_.size() && records_[next].entry == &entry && records_[next].print == print) {
            kept.push_back(std::move(records_[next++]));
            continue;
        }
        // After the first mismatch `next` is parked at the end, so no later entry can take an old
        // record, even one that would match.
        next = records_.size();
        kept.push_back(Record{&entry, print, std::nullopt, std::nullopt, std::nullopt, AnimKept{}, next_serial_++});
    }
    records_ = std::move(kept);
}

const LineMeasure& JournalLayoutCache::measure(std::size_t index) {
    Record& r = records_[index];
    // Measured at most once for as long as the record lasts.
    if (!r.measure) r.measure = measure_lines(*r.entry);
    return *r.measure;
}

const A11yText& JournalLayoutCache::plain_text(std::size_t index) {
    Record& r = records_[index];
    if (!r.plain) {
        // A text without markers is its own plain form: the tree shares the
        // entry's bytes. Else the stripped copy is kept, trimmed in place.
        const auto* text = std::get_if<TextEntry>(r.entry);
        // Entries that are not text get an empty plain text.
        if (!text) {
            r.plain = A11yText();
        } else if (may_hold_formatting(text->text)) {
            r.plain = A11yText(strip_formatting(text->text)).trimmed();
        } else {
            r.plain = A11yText(text->text.bytes(), trim(text->text.view()));
        }
    }
    return *r.plain;
}

}  // namespace orlune
