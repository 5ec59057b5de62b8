#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "app/client_app.h"
#include "app/markup/strip_formatting.h"
#include "common/text.h"

namespace orlune {

namespace {

std::size_t entry_bytes(const Entry& entry) {
    if (const auto* text = std::get_if<TextEntry>(&entry)) return text->text.size();
    const auto& spec = std::get<AnimEntry>(entry).spec;
    std::size_t bytes = spec.header ? spec.header->size() : 0;
    for (const auto& line : spec.lines) bytes += line.size();
    return bytes;
}

}  // namespace

void ClientApp::push_entry_with_interrupt(Entry entry, bool interrupt) {
    bound_entry(entry);
    // An animation speaks its lines, never its header. A text without
    // markers is shared with its entry; one with markers is queued in a copy
    // of its own, which speech strips where it lies.
    SharedText speech;
    if (const auto* text = std::get_if<TextEntry>(&entry)) {
        speech = may_hold_formatting(text->text) ? SharedText(text->text.str()) : text->text;
    } else {
        speech = join(std::get<AnimEntry>(entry).spec.lines, "\n");
    }
    speech_queue.push_back(SpeechItem{interrupt, std::move(speech)});
    journal_bytes += entry_bytes(entry);
    journal.push_back(std::move(entry));
    auto drop_oldest = [this] {
        journal_bytes -= std::min(journal_bytes, entry_bytes(journal.front()));
        journal.pop_front();
    };
    while (journal.size() > kJournalLimit) drop_oldest();
    // Then the oldest go until the texts fit their bytes; the newest stays.
    while (journal.size() > 1 && journal_bytes > kJournalBytes) {
        drop_oldest();
        note_bound(StateBound::Journal);
    }
}

}  // namespace orlune
