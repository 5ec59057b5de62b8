/*
 * Checks IndexedTree, the lookup layer over a flat A11yTree. It answers node by id, parent, place
 * among siblings, each parent's children in the order they were added, the parentless top nodes
 * and the root. The sample interleaves one parent's children with another's and holds an orphan,
 * so places cannot be read off positions in the flat list.
 */
#include "app/a11y/indexed_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace orlune {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// An id that no sample node has, so every lookup on it must come back empty.
constexpr std::uint64_t kAbsent = 42;

// Siblings interleaved with other parents' children, as the frame draws
// them: the window (1) with the button (2), the journal (5) and the input
// line (4) added after two of the journal's rows (100-102); a popup (7) with
// its button (10); and a node (9) whose parent (8) is not in the tree.
A11yTree sample_tree() {
    A11yTree tree;
    tree.add(a11y_node(1, std::nullopt, A11yRole::Window, "Orlune"));
    tree.add(a11y_node(2, 1, A11yRole::Button, "Entrer"));
    tree.add(a11y_node(5, 1, A11yRole::MultilineText, "Journal"));
    tree.add(a11y_text_run(100, 5, "Bonjour.", {}));
    tree.add(a11y_text_run(101, 5, "Il pleut.", {}));
    // This node is added between the journal's rows, yet it is the window's third child and row
    // 102 stays the journal's third: places count only siblings.
    tree.add(a11y_node(4, 1, A11yRole::TextInput, "Saisie"));
    tree.add(a11y_text_run(102, 5, "Au revoir.", {}));
    tree.add(a11y_node(7, std::nullopt, A11yRole::Window, "Aide"));
    // Its parent 8 is never added, yet parent(9) still gives 8 and children(8) lists it.
    tree.add(a11y_node(9, 8, A11yRole::Label, "Perdu"));
    tree.add(a11y_node(10, 7, A11yRole::Button, "Fermer"));
    return tree;
}

TEST(IndexedTree, EachNodeKnowsItsParentAndPlace) {
    struct Case {
        std::uint64_t id;
        std::optional<std::uint64_t> parent;
        std::optional<std::size_t> index;
    };
    // Nodes without a parent are placed among the top nodes, so window 7 has index 1.
    const Case cases[] = {
        {1, std::nullopt, 0}, {7, std::nullopt, 1}, {2, 1, 0},   {5, 1, 1},   {4, 1, 2},
        {100, 5, 0},          {101, 5, 1},          {102, 5, 2}, {9, 8, 0},   {10, 7, 0},
        {kAbsent, std::nullopt, std::nullopt},
    };
    const IndexedTree tree(sample_tree());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(tree.parent(c.id), c.parent);
        EXPECT_EQ(tree.index_in_parent(c.id), c.index);
        const A11yNode* node = tree.find(c.id);
        ASSERT_EQ(node != nullptr, c.id != kAbsent);
        if (node) {
            EXPECT_EQ(node->id, c.id);
        }
    }
}

TEST(IndexedTree, ChildrenInTreeOrder) {
    struct Case {
        std::optional<std::uint64_t> parent;
        std::vector<std::uint64_t> children;
    };
    const Case cases[] = {
        {std::nullopt, {1, 7}}, {1, {2, 5, 4}}, {5, {100, 101, 102}}, {7, {10}},
        {8, {9}},  // a parent missing from the tree still has its children
        {2, {}},   {kAbsent, {}},
    };
    const IndexedTree tree(sample_tree());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parent.value_or(0));
        EXPECT_THAT(tree.children(c.parent), ElementsAreArray(c.children));
    }
    // The top lists parentless nodes in tree order, and the root is the first of them.
    EXPECT_THAT(tree.top(), ElementsAreArray({1u, 7u}));
    EXPECT_EQ(tree.root(), 1u);
}

// The two lookups must agree: the child at a node's index under its parent is that node.
TEST(IndexedTree, PlaceAgreesWithChildrenForEveryNode) {
    const A11yTree sample = sample_tree();
    const IndexedTree tree(sample);
    for (const auto& node : sample.nodes) {
        SCOPED_TRACE(node.id);
        const auto siblings = tree.children(node.parent);
        const auto index = tree.index_in_parent(node.id);
        ASSERT_TRUE(index);
        ASSERT_LT(*index, siblings.size());
        EXPECT_EQ(siblings[*index], node.id);
    }
}

// A copy and a moved-to tree must both answer from the same nodes as the tree they came from.
TEST(IndexedTree, KeepsItsIndexWhenMovedOrCopied) {
    IndexedTree built(sample_tree());
    const IndexedTree copy = built;
    const IndexedTree moved = std::move(built);
    for (const IndexedTree* tree : {&copy, &moved}) {
        EXPECT_THAT(tree->children(5), ElementsAreArray({100u, 101u, 102u}));
        EXPECT_EQ(tree->index_in_parent(4), 2u);
        ASSERT_NE(tree->find(102), nullptr);
        EXPECT_EQ(tree->find(102)->value, "Au revoir.");
    }
}

// With no nodes there is no root, and every lookup comes back empty.
TEST(IndexedTree, EmptyTreeHasNoRoot) {
    const IndexedTree tree;
    EXPECT_EQ(tree.root(), std::nullopt);
    EXPECT_THAT(tree.top(), IsEmpty());
    EXPECT_EQ(tree.find(1), nullptr);
    EXPECT_EQ(tree.index_in_parent(1), std::nullopt);
}

}  // namespace
}  // namespace orlune
