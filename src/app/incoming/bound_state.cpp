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
    for (unsigned kind = 0; kind < 32 && (met >> kind) != 0; ++kind) {
        if (met & (1u << kind)) note_bound(static_cast<StateBound>(kind));
    }
}

bool ClientApp::keep_within(std::string& text, std::size_t limit, StateBound kind) {
    if (!cut_text(text, limit)) return false;
    note_bound(kind);
    return true;
}

void ClientApp::bound_entry(Entry& entry) {
    if (auto* text = std::get_if<TextEntry>(&entry)) keep_within(text->text, kEntryTextBytes, StateBound::EntryText);
}

void ClientApp::bound_command(proto::CmdMsg& command) { note_bounds(cut_to_bounds(command)); }

}  // namespace orlune
