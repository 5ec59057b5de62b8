#include "app/journal/quick_recall_step.h"

namespace orlune {

std::optional<RecallAction> recall_line(QuickRecall& last, const std::vector<std::string>& lines, int slot,
                                         double now) {
    if (slot < 1 || static_cast<std::size_t>(slot) > lines.size()) {
        last = {};
        return std::nullopt;
    }
    if (last.slot == slot && now - last.time <= kQuickRecallCopyWithin) {
        // The line heard, even if a new one has pushed it along since.
        RecallAction copy{"Copié", last.line};
        last = {};
        return copy;
    }
    last = {slot, now, lines[lines.size() - static_cast<std::size_t>(slot)]};
    return RecallAction{last.line, std::nullopt};
}

}  // namespace orlune
