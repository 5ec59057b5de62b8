/*
 * Drives Tab completion on the input line. A Tab with nothing to cycle sends the whole line as a
 * Complete request and remembers that line. receive_completions accepts the answer only when the
 * line still matches both the request and the field. apply_completion then writes the chosen
 * candidate after the kept prefix. Further Tabs cycle the candidates while the line is unchanged,
 * and Escape restores what was typed.
 */
#include <string>
#include <utility>

#include "app/client_app.h"
#include "common/text.h"

namespace orlune {

void ClientApp::on_completion_key(bool backwards) {
    // Cycling needs the field to still hold the last applied line and at least two candidates.
    if (completion && completion->applied_line == input && completion->candidates.size() >= 2) {
        const std::size_t k = completion->candidates.size();
        // Adding k - 1 instead of subtracting keeps the unsigned index from wrapping: with 3
        // candidates, going back from 0 gives (0 + 2) % 3 = 2.
        completion->index = backwards ? (completion->index + k - 1) % k : (completion->index + 1) % k;
        apply_completion();
        return;
    }
    // The player edited the line, or there is nothing to cycle: ask again.
    completion.reset();
    completion_request = input;
    send_request(proto::Complete{input});
}

void ClientApp::on_completion_escape() {
    if (!completion) return;
    Completion dropped = std::move(*completion);
    completion.reset();
    // If the player edited the line after the last completion, the completion is simply dropped
    // and their text stays as it is.
    if (dropped.applied_line != input) return;
    input = dropped.prefix + dropped.typed_tail;
    announcements.push_back("Complétion annulée.");
    input_caret_to_end = true;
}

void ClientApp::receive_completions(proto::Completions answer) {
    // Dropped when the player typed since the request.
    if (!completion_request || *completion_request != answer.line || input != answer.line) return;
    completion_request.reset();
    if (answer.candidates.empty()) {
        announcements.push_back("Aucune suggestion.");
        return;
    }
    completion = Completion{
        std::string(first_chars(answer.line, answer.start)),
        std::string(chars_from(answer.line, answer.start)),
        std::move(answer.candidates),
        {},
        0,
    };
    apply_completion();
}

void ClientApp::apply_completion() {
    if (!completion || completion->index >= completion->candidates.size()) return;
    const std::string& candidate = completion->candidates[completion->index];
    const std::size_t count = completion->candidates.size();
    // A lone candidate gets its space, so the next Tab completes the next word.
    std::string line = completion->prefix + candidate + (count == 1 ? " " : "");
    completion->applied_line = line;
    input = std::move(line);
    // For example, the second of three candidates, nord, is announced as "nord, 2 sur 3".
    announcements.push_back(count == 1 ? candidate
                                       : candidate + ", " + std::to_string(completion->index + 1) +
                                             " sur " + std::to_string(count));
    input_caret_to_end = true;
}

}  // namespace orlune
