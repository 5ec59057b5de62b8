/*
 * Computes what changes from one frame's tree to the next and merges successive changes.
 * a11y_tree_delta pairs nodes by position over the leading run of matching ids and by id after it,
 * then records new or differing nodes, ids gone, and the fresh child list of each parent whose
 * children differ. then folds a later delta into this one so both are applied at once.
 */
#include "app/a11y/tree_delta.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace orlune {

namespace {

// A parent, or the top (no parent), as one key.
struct ParentKey {
    std::optional<std::uint64_t> id;
    bool operator==(const ParentKey&) const = default;
};

struct ParentKeyHash {
    std::size_t operator()(const ParentKey& key) const {
        // The top key takes a fixed hash; equality still tells it apart from a parent id that
        // hashes the same.
        return key.id ? std::hash<std::uint64_t>{}(*key.id) : 0x5bd1e995u;
    }
};

using Sequences = std::unordered_map<ParentKey, std::vector<std::uint64_t>, ParentKeyHash>;

// The children of the listed parents, in tree order.
Sequences children_of(const std::vector<A11yNode>& nodes, const Sequences& wanted) {
    Sequences out;
    for (const auto& node : nodes) {
        const ParentKey key{node.parent};
        // One pass over the whole tree gathers the children of all wanted parents, in tree order.
        if (wanted.count(key)) out[key].push_back(node.id);
    }
    return out;
}

}  // namespace

A11yTreeDelta a11y_tree_delta(const A11yTree& before, const A11yTree& after) {
    A11yTreeDelta delta;
    delta.focus = after.focus;
    delta.window_active = after.window_active;
    const auto& old_list = before.nodes;
    const auto& new_list = after.nodes;
    // Frames mostly list the same nodes in the same order: nodes are paired
    // by position while their ids agree, by id after that. Ids are unique
    // within a tree, so a paired node cannot appear again further on.
    std::size_t same = 0;
    while (same < old_list.size() && same < new_list.size() && old_list[same].id == new_list[same].id) ++same;

    // The parents whose children may have changed, in the order met.
    Sequences touched;
    std::vector<ParentKey> order;
    auto touch = [&](std::optional<std::uint64_t> parent) {
        if (touched.try_emplace(ParentKey{parent}).second) order.push_back(ParentKey{parent});
    };
    for (std::size_t i = 0; i < same; ++i) {
        const A11yNode& old = old_list[i];
        const A11yNode& node = new_list[i];
        // Any differing field, bounds included, sends the node again.
        if (old == node) continue;
        delta.nodes.push_back(node);
        // Inside the prefix the ids keep their order, so only a change of parent can alter a
        // children list there, and it alters both the old and the new one.
        if (old.parent != node.parent) {
            touch(node.parent);
            touch(old.parent);
        }
    }
    // Same ids in the same order with no parent changed leaves every children list as it was, so
    // the delta is complete.
    if (same == old_list.size() && same == new_list.size() && touched.empty()) return delta;

    std::unordered_map<std::uint64_t, const A11yNode*> old_rest;
    old_rest.reserve(old_list.size() - same);
    for (std::size_t i = same; i < old_list.size(); ++i) old_rest.emplace(old_list[i].id, &old_list[i]);
    std::unordered_set<std::uint64_t> new_rest;
    new_rest.reserve(new_list.size() - same);
    for (std::size_t i = same; i < new_list.size(); ++i) {
        const A11yNode& node = new_list[i];
        new_rest.insert(node.id);
        // Every parent met past the prefix is touched, since insertions and reorderings there can
        // change its list. Example: old [W,B,C], new [W,C,B], B and C children of W: only W pairs
        // by position, B and C are found by id unchanged and not sent, but W's list [C,B] differs
        // from [B,C] and is sent.
        touch(node.parent);
        auto found = old_rest.find(node.id);
        if (found == old_rest.end() || !(*found->second == node)) delta.nodes.push_back(node);
    }
    for (std::size_t i = same; i < old_list.size(); ++i) {
        touch(old_list[i].parent);
        // Only ids past the prefix can be gone; paired ids are in both trees.
        if (!new_rest.count(old_list[i].id)) delta.removed.push_back(old_list[i].id);
    }

    const Sequences old_children = children_of(old_list, touched);
    Sequences new_children = children_of(new_list, touched);
    // A parent with no children on one side compares as an empty list.
    static const std::vector<std::uint64_t> kNone;
    for (const auto& key : order) {
        auto now = new_children.find(key);
        auto was = old_children.find(key);
        const auto& now_ids = now == new_children.end() ? kNone : now->second;
        const auto& was_ids = was == old_children.end() ? kNone : was->second;
        if (now_ids == was_ids) continue;
        // A parent left without children gets an empty list, which IndexedTree::apply takes as
        // dropping its entry; each key is met once, so moving its list out is harmless.
        delta.children.push_back({key.id, now == new_children.end() ? std::vector<std::uint64_t>{}
                                                                  : std::move(now->second)});
    }
    return delta;
}

void A11yTreeDelta::then(A11yTreeDelta next) {
    focus = next.focus;
    window_active = next.window_active;
    std::unordered_map<std::uint64_t, std::size_t> at;
    at.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) at.emplace(nodes[i].id, i);
    std::vector<bool> gone(nodes.size(), false);
    // A node this delta sends but the next removes is dropped from the nodes; every removed id is
    // still appended to removed.
    for (auto id : next.removed) {
        if (auto it = at.find(id); it != at.end()) {
            gone[it->second] = true;
            at.erase(it);
        }
        removed.push_back(id);
    }
    std::vector<A11yNode> kept;
    kept.reserve(nodes.size() + next.nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!gone[i]) kept.push_back(std::move(nodes[i]));
    }
    // Indices are rebuilt, since dropping nodes shifted them.
    at.clear();
    for (std::size_t i = 0; i < kept.size(); ++i) at.emplace(kept[i].id, i);
    for (auto& node : next.nodes) {
        if (auto it = at.find(node.id); it != at.end()) {
            // A node in both keeps its earlier place with the later content; a node only in next
            // is appended.
            kept[it->second] = std::move(node);
        } else {
            at.emplace(node.id, kept.size());
            kept.push_back(std::move(node));
        }
    }
    nodes = std::move(kept);
    std::unordered_map<ParentKey, std::size_t, ParentKeyHash> listed;
    for (std::size_t i = 0; i < children.size(); ++i) listed.emplace(ParentKey{children[i].parent}, i);
    for (auto& list : next.children) {
        if (auto it = listed.find(ParentKey{list.parent}); it != listed.end()) {
            // A parent listed in both takes the later frame's list.
            children[it->second].ids = std::move(list.ids);
        } else {
            listed.emplace(ParentKey{list.parent}, children.size());
            children.push_back(std::move(list));
        }
    }
}

}  // namespace orlune
