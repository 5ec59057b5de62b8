#include "app/a11y/indexed_tree.h"

#include <utility>

namespace orlune {

IndexedTree::IndexedTree(A11yTree tree) : tree_(std::move(tree)) {
    const auto& nodes = tree_.nodes;
    slots_.reserve(nodes.size());
    auto run_of = [this](const A11yNode& node) -> Run& { return node.parent ? children_[*node.parent] : top_; };
    // Count each parent's children, lay the runs end to end, then fill them
    // in tree order: a node's place is known as it goes in.
    for (const auto& node : nodes) ++run_of(node).size;
    std::size_t next = top_.size;
    top_.size = 0;
    for (auto& entry : children_) {
        entry.second.first = next;
        next += std::exchange(entry.second.size, 0);
    }
    ids_.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        Run& run = run_of(nodes[i]);
        ids_[run.first + run.size] = nodes[i].id;
        slots_[nodes[i].id] = Slot{i, run.size};
        ++run.size;
    }
}

const A11yNode* IndexedTree::find(std::uint64_t id) const {
    auto it = slots_.find(id);
    return it == slots_.end() ? nullptr : &tree_.nodes[it->second.node];
}

std::span<const std::uint64_t> IndexedTree::children(std::optional<std::uint64_t> parent) const {
    Run run = top_;
    if (parent) {
        auto it = children_.find(*parent);
        if (it == children_.end()) return {};
        run = it->second;
    }
    return std::span<const std::uint64_t>(ids_).subspan(run.first, run.size);
}

std::optional<std::uint64_t> IndexedTree::root() const {
    const auto top = this->top();
    if (top.empty()) return std::nullopt;
    return top.front();
}

std::optional<std::uint64_t> IndexedTree::parent(std::uint64_t id) const {
    const A11yNode* node = find(id);
    return node ? node->parent : std::nullopt;
}

std::optional<std::size_t> IndexedTree::index_in_parent(std::uint64_t id) const {
    auto it = slots_.find(id);
    if (it == slots_.end()) return std::nullopt;
    return it->second.position;
}

}  // namespace orlune
