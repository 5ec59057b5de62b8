#pragma once
// The published accessibility tree with its lookups worked out once per
// publish, for the platform adapters (src/atspi, src/uia): a screen reader
// walking the journal window's hundreds of rows asks for a node by id, its
// children and its place among its siblings at every step.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "app/a11y/a11y_tree.h"

namespace orlune {

class IndexedTree {
public:
    IndexedTree() = default;
    explicit IndexedTree(A11yTree tree);

    const A11yTree& tree() const { return tree_; }
    const std::vector<A11yNode>& nodes() const { return tree_.nodes; }
    std::optional<std::uint64_t> focus() const { return tree_.focus; }

    // Ids are unique within a tree.
    const A11yNode* find(std::uint64_t id) const;
    // The ids of the nodes that name `parent` as theirs, in tree order (a
    // parent missing from the tree still has them); without a parent, the
    // nodes that have none.
    std::span<const std::uint64_t> children(std::optional<std::uint64_t> parent) const;
    std::span<const std::uint64_t> top() const { return children(std::nullopt); }
    // The first node without a parent: the window.
    std::optional<std::uint64_t> root() const;
    std::optional<std::uint64_t> parent(std::uint64_t id) const;
    // The node's place in children(its parent); nothing for a node not in
    // the tree.
    std::optional<std::size_t> index_in_parent(std::uint64_t id) const;

private:
    struct Slot {
        std::size_t node = 0;      // in tree_.nodes
        std::size_t position = 0;  // in its parent's children
    };
    // A run of ids_.
    struct Run {
        std::size_t first = 0;
        std::size_t size = 0;
    };

    A11yTree tree_;
    std::unordered_map<std::uint64_t, Slot> slots_;
    // Every node's id, grouped by parent; the nodes without one first.
    std::vector<std::uint64_t> ids_;
    Run top_;
    std::unordered_map<std::uint64_t, Run> children_;
};

}  // namespace orlune
