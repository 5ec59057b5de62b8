#pragma once
// The published accessibility tree with its lookups kept up to date, for the
// platform adapters (src/atspi, src/uia): a screen reader walking the journal
// window's hundreds of rows asks for a node by id, its children and its
// place among its siblings at every step. It follows the frames by their
// deltas, so a frame costs the adapter what changed in it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "app/a11y/a11y_tree.h"
#include "app/a11y/tree_delta.h"

namespace orlune {

class IndexedTree {
public:
    IndexedTree() = default;
    explicit IndexedTree(const A11yTree& tree);

    // Makes this tree the one the delta leads to. Nodes found before may
    // have moved: look them up again.
    void apply(const A11yTreeDelta& delta);

    std::optional<std::uint64_t> focus() const { return focus_; }
    bool window_active() const { return window_active_; }
    std::size_t size() const { return nodes_.size(); }

    // Ids are unique within a tree.
    const A11yNode* find(std::uint64_t id) const;
    // The ids of the nodes that name `parent` as theirs, in tree order (a
    // parent missing from the tree still has them); without a parent, the
    // nodes that have none.
    std::span<const std::uint64_t> children(std::optional<std::uint64_t> parent) const;
    std::span<const std::uint64_t> top() const { return top_; }
    // The first node without a parent: the window.
    std::optional<std::uint64_t> root() const;
    std::optional<std::uint64_t> parent(std::uint64_t id) const;
    // The node's place in children(its parent); nothing for a node not in
    // the tree.
    std::optional<std::size_t> index_in_parent(std::uint64_t id) const;

private:
    struct Slot {
        A11yNode node;
        std::size_t position = 0;  // in its parent's children
    };

    std::unordered_map<std::uint64_t, Slot> nodes_;
    std::vector<std::uint64_t> top_;
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> children_;
    std::optional<std::uint64_t> focus_;
    bool window_active_ = false;
};

}  // namespace orlune
