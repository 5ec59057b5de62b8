#include <string>
#include <utility>
#include <variant>

#include "app/client_app.h"
#include "common/text.h"

namespace orlune {

void ClientApp::push_entry_with_interrupt(Entry entry, bool interrupt) {
    // An animation speaks its lines, never its header.
    std::string speech = std::holds_alternative<TextEntry>(entry)
                             ? std::get<TextEntry>(entry).text
                             : join(std::get<AnimEntry>(entry).spec.lines, "\n");
    speech_queue.push_back(SpeechItem{interrupt, std::move(speech)});
    journal.push_back(std::move(entry));
    while (journal.size() > kJournalLimit) journal.pop_front();
}

}  // namespace orlune
