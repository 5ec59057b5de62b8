/*
 * Keeps server data within its bounds and logs each kind of cut once. Every cut reports through
 * note_bound, which holds one bit per StateBound kind in bounds_logged. The first cut of a kind is
 * logged, and later cuts of that kind stay silent because nothing here clears the bit.
 */
#include <string>
#include <variant>

#include "app/client_app.h"
#include "app/model/command_bounds.h"
#include "app/model/state_bounds.h"
#include "common/log.h"

namespace orlune {

void ClientApp::note_bound(StateBound kind) {
    const auto bit = bound_bit(kind);
    if (bounds_logged & bit) return;
    bounds_logged |= bit;
    log_warn("Message du serveur au-delà de la limite ({}) : coupé, puis ne le dit plus", state_bound_name(kind));
}

void ClientApp::note_bounds(BoundsMet met) {
    // Bits are read from the lowest, and the loop stops once no higher bit is set. For example,
    // met = 0b101 notes kinds 0 and 2 and then stops at kind 3.
    for (unsigned kind = 0; kind < 32 && (met >> kind) != 0; ++kind) {
        if (met & (1u << kind)) note_bound(static_cast<StateBound>(kind));
    }
}

bool ClientApp::keep_within(std::string& text, std::size_t limit, StateBound kind) {
    // Returns whether cut_text shortened the text; only an actual cut is noted.
    if (!cut_text(text, limit)) return false;
    note_bound(kind);
    return true;
}

void ClientApp::bound_entry(Entry& entry) {
    auto* text = std::get_if<TextEntry>(&entry);
    if (!text || text->text.size() <= kEntryTextBytes) return;
    // Only what can be kept is copied: the cut ends within it.
    std::string cut(text->text.view().substr(0, kEntryTextBytes + 1));
    keep_within(cut, kEntryTextBytes, StateBound::EntryText);
    text->text = SharedText(std::move(cut));
}

void ClientApp::bound_command(proto::CmdMsg& command) { note_bounds(cut_to_bounds(command)); }

}  // namespace orlune
