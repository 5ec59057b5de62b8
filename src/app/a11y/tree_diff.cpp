#include "app/a11y/tree_diff.h"

#include <unordered_map>

namespace orlune {

std::vector<A11yChange> diff_a11y_trees(const A11yTree& before, const A11yTree& after) {
    std::vector<A11yChange> changes;
    std::unordered_map<std::uint64_t, const A11yNode*> old_nodes;
    old_nodes.reserve(before.nodes.size());
    for (const auto& node : before.nodes) old_nodes.emplace(node.id, &node);

    std::unordered_map<std::uint64_t, const A11yNode*> new_nodes;
    new_nodes.reserve(after.nodes.size());
    for (const auto& node : after.nodes) new_nodes.emplace(node.id, &node);

    auto replaced = [](const A11yNode& a, const A11yNode& b) { return a.role != b.role || a.parent != b.parent; };

    for (auto it = before.nodes.rbegin(); it != before.nodes.rend(); ++it) {
        auto found = new_nodes.find(it->id);
        if (found == new_nodes.end() || replaced(*it, *found->second)) {
            changes.push_back({A11yChangeKind::Removed, it->id});
        }
    }
    std::vector<A11yChange> updates;
    std::vector<A11yChange> live;
    std::vector<A11yChange> carets;
    for (const auto& node : after.nodes) {
        auto found = old_nodes.find(node.id);
        if (found == old_nodes.end() || replaced(*found->second, node)) {
            changes.push_back({A11yChangeKind::Added, node.id});
            if (node.live != A11yLive::Off && node.value && !node.value->empty()) {
                live.push_back({A11yChangeKind::Live, node.id});
            }
            continue;
        }
        const A11yNode& old = *found->second;
        if (old.label != node.label) updates.push_back({A11yChangeKind::Name, node.id});
        if (old.value != node.value) {
            if (node.live == A11yLive::Off) {
                updates.push_back({A11yChangeKind::Value, node.id});
            } else if (node.value && !node.value->empty()) {
                live.push_back({A11yChangeKind::Live, node.id});
            }
        }
        if (old.caret != node.caret) carets.push_back({A11yChangeKind::Caret, node.id});
    }
    changes.insert(changes.end(), updates.begin(), updates.end());
    changes.insert(changes.end(), live.begin(), live.end());
    if (after.focus && after.focus != before.focus) changes.push_back({A11yChangeKind::Focus, *after.focus});
    changes.insert(changes.end(), carets.begin(), carets.end());
    return changes;
}

}  // namespace orlune
