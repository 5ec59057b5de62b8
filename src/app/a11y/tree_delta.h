#pragma once
// What a bridge's own copy of the accessibility tree needs to become the
// next frame's tree: the nodes added or changed in any way (their place on
// the screen too), the ids gone, and the children, in order, of each parent
// whose children changed. A frame that changes one text hands over that one
// node, not the tree; its texts are shared with the frame's, not copied.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/a11y/a11y_tree.h"

namespace orlune {

struct A11yChildren {
    std::optional<std::uint64_t> parent;  // none: the nodes at the top
    std::vector<std::uint64_t> ids;
    bool operator==(const A11yChildren&) const = default;
};

struct A11yTreeDelta {
    std::vector<std::uint64_t> removed;
    std::vector<A11yNode> nodes;  // in tree order, for one frame
    std::vector<A11yChildren> children;
    std::optional<std::uint64_t> focus;
    bool window_active = false;
    bool operator==(const A11yTreeDelta&) const = default;

    // No node added, changed or gone.
    bool nodes_unchanged() const { return removed.empty() && nodes.empty() && children.empty(); }
    // Folds in the delta of the frame after: the two as one, for a bridge
    // whose thread has not yet taken this one.
    void then(A11yTreeDelta next);
};

A11yTreeDelta a11y_tree_delta(const A11yTree& before, const A11yTree& after);

}  // namespace orlune
