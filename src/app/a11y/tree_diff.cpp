/*
 * Turns two frames' trees into change events for a bridge, in this order: removals, additions,
 * name, value and state updates, live announcements, a focus move, then caret moves. Nodes pair by
 * position over the leading run of matching ids and by id after it. A node whose role or parent
 * changed counts as removed and added again.
 */
#include "app/a11y/tree_diff.h"

#include <unordered_map>

namespace orlune {

namespace {

using NodeIndex = std::unordered_map<std::uint64_t, const A11yNode*>;

// Indexes by id only the nodes past the paired prefix.
NodeIndex index_from(const std::vector<A11yNode>& nodes, std::size_t first) {
    NodeIndex index;
    index.reserve(nodes.size() - first);
    for (std::size_t i = first; i < nodes.size(); ++i) index.emplace(nodes[i].id, &nodes[i]);
    return index;
}

}  // namespace

std::vector<A11yChange> diff_a11y_trees(const A11yTree& before, const A11yTree& after) {
    // Frames mostly list the same nodes in the same order: nodes are paired
    // by position as long as their ids agree, and looked up by id only
    // after that. Ids are unique within a tree, so a paired node cannot
    // appear again further on.
    const auto& old_list = before.nodes;
    const auto& new_list = after.nodes;
    std::size_t same = 0;
    while (same < old_list.size() && same < new_list.size() && old_list[same].id == new_list[same].id) ++same;
    const NodeIndex old_rest = index_from(old_list, same);
    const NodeIndex new_rest = index_from(new_list, same);
    // The partner of a node is found by position inside the prefix and by id in the other tree's
    // rest beyond it; null means it has none.
    auto old_of = [&](std::size_t i) -> const A11yNode* {
        if (i < same) return &old_list[i];
        auto found = old_rest.find(new_list[i].id);
        return found == old_rest.end() ? nullptr : found->second;
    };
    auto new_of = [&](std::size_t i) -> const A11yNode* {
        if (i < same) return &new_list[i];
        auto found = new_rest.find(old_list[i].id);
        return found == new_rest.end() ? nullptr : found->second;
    };

    std::vector<A11yChange> changes;
    auto replaced = [](const A11yNode& a, const A11yNode& b) { return a.role != b.role || a.parent != b.parent; };

    // Last node first: children, listed after their parents, are removed before them.
    for (std::size_t i = old_list.size(); i-- > 0;) {
        const A11yNode* partner = new_of(i);
        if (!partner || replaced(old_list[i], *partner)) changes.push_back({A11yChangeKind::Removed, old_list[i].id});
    }
    std::vector<A11yChange> updates;
    std::vector<A11yChange> live;
    std::vector<A11yChange> carets;
    for (std::size_t i = 0; i < new_list.size(); ++i) {
        const A11yNode& node = new_list[i];
        const A11yNode* found = old_of(i);
        if (!found || replaced(*found, node)) {
            changes.push_back({A11yChangeKind::Added, node.id});
            // A live node that arrives with text is announced at once, not only when its value
            // later changes.
            if (node.live != A11yLive::Off && node.value && !node.value->empty()) {
                live.push_back({A11yChangeKind::Live, node.id});
            }
            continue;
        }
        const A11yNode& old = *found;
        if (old.label != node.label) updates.push_back({A11yChangeKind::Name, node.id});
        if (old.value != node.value) {
            // A live node's new value is announced rather than reported as a value change; a live
            // value that became empty or absent gives neither.
            if (node.live == A11yLive::Off) {
                updates.push_back({A11yChangeKind::Value, node.id});
            } else if (node.value && !node.value->empty()) {
                live.push_back({A11yChangeKind::Live, node.id});
            }
        }
        if (old.enabled != node.enabled || old.expanded != node.expanded ||
            old.selected != node.selected) {
            updates.push_back({A11yChangeKind::State, node.id});
        }
        if (old.caret != node.caret) carets.push_back({A11yChangeKind::Caret, node.id});
    }
    changes.insert(changes.end(), updates.begin(), updates.end());
    changes.insert(changes.end(), live.begin(), live.end());
    // Focus is reported only when set and different; losing focus gives no event.
    if (after.focus && after.focus != before.focus) changes.push_back({A11yChangeKind::Focus, *after.focus});
    changes.insert(changes.end(), carets.begin(), carets.end());
    return changes;
}

}  // namespace orlune
