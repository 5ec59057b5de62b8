#pragma once
// What changed in the accessibility tree from one frame to the next, so a
// platform bridge sends events only for that.
#include <cstdint>
#include <vector>

#include "app/a11y/a11y_tree.h"

namespace orlune {

enum class A11yChangeKind { Added, Removed, Name, Value, State, Focus, Live, Caret };

struct A11yChange {
    A11yChangeKind kind = A11yChangeKind::Added;
    std::uint64_t id = 0;
    bool operator==(const A11yChange&) const = default;
};

// Removals come first (children before parents), then additions (parents
// first), then name, value and state (enabled, expanded, selected) changes, then live texts, then focus, then
// caret moves, which go last so a screen reader reads the focused node in
// its new state and then hears where the caret landed in it. A node just
// added reports no caret move.
// A live node only reports a new non-empty value: clearing a slot says
// nothing. A node whose role changed is reported removed and added.
std::vector<A11yChange> diff_a11y_trees(const A11yTree& before, const A11yTree& after);

}  // namespace orlune
