/*
 * Keeps a copy of the published tree in hash maps by id, changed only through deltas: apply erases
 * removed ids, stores added or changed nodes, then replaces each listed parent's children and
 * rewrites their positions. The constructor builds it from the delta between an empty tree and the
 * given one, and the lookups read the maps directly.
 */
#include "app/a11y/indexed_tree.h"

#include <utility>

namespace orlune {

IndexedTree::IndexedTree(const A11yTree& tree) { apply(a11y_tree_delta({}, tree)); }

void IndexedTree::apply(const A11yTreeDelta& delta) {
    for (auto id : delta.removed) nodes_.erase(id);
    for (const auto& node : delta.nodes) nodes_[node.id].node = node;
    for (const auto& list : delta.children) {
        std::vector<std::uint64_t>* ids = &top_;
        if (list.parent) {
            if (list.ids.empty()) {
                // An empty list drops the parent's entry, so children() then returns an empty
                // span, as for a parent never listed.
                children_.erase(*list.parent);
                continue;
            }
            ids = &children_[*list.parent];
        }
        *ids = list.ids;
        // A node's place is written as its parent's children are.
        for (std::size_t i = 0; i < ids->size(); ++i) {
            // An id listed here but absent from nodes_ gets no position; nodes whose parent's list
            // is not resent keep their earlier position.
            if (auto it = nodes_.find((*ids)[i]); it != nodes_.end()) it->second.position = i;
        }
    }
    focus_ = delta.focus;
    window_active_ = delta.window_active;
}

const A11yNode* IndexedTree::find(std::uint64_t id) const {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second.node;
}

std::span<const std::uint64_t> IndexedTree::children(std::optional<std::uint64_t> parent) const {
    if (!parent) return top_;
    auto it = children_.find(*parent);
    if (it == children_.end()) return {};
    return it->second;
}

std::optional<std::uint64_t> IndexedTree::root() const {
    if (top_.empty()) return std::nullopt;
    return top_.front();
}

std::optional<std::uint64_t> IndexedTree::parent(std::uint64_t id) const {
    const A11yNode* node = find(id);
    return node ? node->parent : std::nullopt;
}

std::optional<std::size_t> IndexedTree::index_in_parent(std::uint64_t id) const {
    auto it = nodes_.find(id);
    if (it == nodes_.end()) return std::nullopt;
    return it->second.position;
}

}  // namespace orlune
