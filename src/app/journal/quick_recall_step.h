#pragma once
// Alt+1 … Alt+9 and Alt+0 read the 1st … 10th newest review line; the same
// key again within half a second copies that line.
#include <optional>
#include <string>
#include <vector>

#include "app/model/quick_recall.h"

namespace orlune {

inline constexpr double kQuickRecallCopyWithin = 0.5;

struct RecallAction {
    std::string spoken;
    std::optional<std::string> copied;
};

// slot 1 … 10; nothing when the list holds fewer lines. Updates `last`.
std::optional<RecallAction> recall_line(QuickRecall& last, const std::vector<std::string>& lines, int slot,
                                         double now);

}  // namespace orlune
