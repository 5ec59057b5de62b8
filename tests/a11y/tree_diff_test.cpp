/*
 * Checks diff_a11y_trees, which compares two trees and lists, as kind and node id, what a screen
 * reader should hear. Nodes are paired by id, not by position; a change of role is a removal plus
 * an addition; bounds alone are not reported. Removals come before additions, and children come
 * before their parents. A focus change follows the other changes but precedes a caret change on
 * the same node.
 */
#include "app/a11y/tree_diff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

namespace orlune {
namespace {

using Kind = A11yChangeKind;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A small window: the root, the welcome button, the input field and one
// polite live slot.
A11yTree base_tree() {
    A11yTree tree;
    tree.add(a11y_node(1, std::nullopt, A11yRole::Window, "Orlune"));
    tree.add(a11y_node(2, 1, A11yRole::Button, "Entrer"));
    A11yNode field = a11y_node(3, 1, A11yRole::TextInput, "Saisie : ");
    // Starts from an empty value, so typing "nord" is a value change.
    field.value = "";
    tree.add(field);
    A11yNode live = a11y_node(4, 1, A11yRole::Label);
    // A polite live slot: a new value here is reported as Live, not Value.
    live.live = A11yLive::Polite;
    tree.add(live);
    return tree;
}

// Gives writable access for the edits; the id must be in the tree.
A11yNode& node(A11yTree& tree, std::uint64_t id) { return const_cast<A11yNode&>(*tree.find(id)); }

TEST(TreeDiff, SameTreeChangesNothing) { EXPECT_THAT(diff_a11y_trees(base_tree(), base_tree()), IsEmpty()); }

TEST(TreeDiff, ReportsEachKindOfChange) {
    struct Case {
        const char* name;
        void (*edit)(A11yTree&);
        std::vector<A11yChange> expected;
    };
    const Case cases[] = {
        {"button renamed", [](A11yTree& t) { node(t, 2).label = "Jouer"; }, {{Kind::Name, 2}}},
        {"typed text", [](A11yTree& t) { node(t, 3).value = "nord"; }, {{Kind::Value, 3}}},
        {"live text", [](A11yTree& t) { node(t, 4).value = "Il pleut."; }, {{Kind::Live, 4}}},
        {"focus", [](A11yTree& t) { node(t, 3).focused = true; t.focus = 3; }, {{Kind::Focus, 3}}},
        {"caret moved", [](A11yTree& t) { node(t, 3).caret = A11yCaret{2, 2}; }, {{Kind::Caret, 3}}},
        {"button disabled", [](A11yTree& t) { node(t, 2).enabled = false; }, {{Kind::State, 2}}},
        {"toggle opened", [](A11yTree& t) { node(t, 2).expanded = true; }, {{Kind::State, 2}}},
        {"item chosen", [](A11yTree& t) { node(t, 2).selected = true; }, {{Kind::State, 2}}},
        {"caret and focus arrive together: focus first",
         [](A11yTree& t) {
             node(t, 3).caret = A11yCaret{0, 0};
             node(t, 3).focused = true;
             t.focus = 3;
         },
         {{Kind::Focus, 3}, {Kind::Caret, 3}}},
        {"new field with a caret is only added",
         [](A11yTree& t) {
             // A new node is reported only as Added, even though it arrives with a caret.
             A11yNode field = a11y_node(8, 1, A11yRole::MultilineText);
             field.caret = A11yCaret{5, 5};
             t.add(field);
         },
         {{Kind::Added, 8}}},
        {"bounds alone", [](A11yTree& t) { node(t, 2).bounds.x = 40; }, {}},
        {"role changed",
         [](A11yTree& t) { node(t, 2).role = A11yRole::Label; },
         {{Kind::Removed, 2}, {Kind::Added, 2}}},
        {"nodes replaced",
         [](A11yTree& t) {
             // Erases the second node, button 2. The new label 5 and its child 6 are reported
             // after that removal, in tree order.
             t.nodes.erase(t.nodes.begin() + 1);
             t.add(a11y_node(5, 1, A11yRole::Label, "Connexion…"));
             A11yNode child = a11y_node(6, 5, A11yRole::TextRun);
             t.add(child);
         },
         {{Kind::Removed, 2}, {Kind::Added, 5}, {Kind::Added, 6}}},
        {"new focus after the other changes",
         [](A11yTree& t) {
             // Focus moves to node 3 along with its new value, yet Focus is listed after Value and
             // after node 4's live change.
             node(t, 3).value = "n";
             node(t, 3).focused = true;
             t.focus = 3;
             node(t, 4).value = "Vous entrez.";
         },
         {{Kind::Value, 3}, {Kind::Live, 4}, {Kind::Focus, 3}}},
    };
    for (const auto& c : cases) {
        A11yTree after = base_tree();
        c.edit(after);
        EXPECT_THAT(diff_a11y_trees(base_tree(), after), ElementsAreArray(c.expected)) << c.name;
    }
}

TEST(TreeDiff, LiveSlotsAnnounceEachNewBatchButNotTheirClearing) {
    // Two identical batches in a row go to alternate slots; the emptied slot
    // must stay quiet or the screen reader would hear an empty change.
    A11yTree first = base_tree();
    A11yNode other = a11y_node(7, 1, A11yRole::Label);
    other.live = A11yLive::Polite;
    first.add(other);
    A11yTree second = first;
    node(second, 4).value = "Bonjour.";
    // Built from first, so slot 4 is empty again here. Going from second to third clears 4 and
    // fills 7, and only 7 is reported.
    A11yTree third = first;
    node(third, 7).value = "Bonjour.";

    EXPECT_THAT(diff_a11y_trees(first, second), ElementsAreArray({A11yChange{Kind::Live, 4}}));
    EXPECT_THAT(diff_a11y_trees(second, third), ElementsAreArray({A11yChange{Kind::Live, 7}}));
}

TEST(TreeDiff, NodesThatChangedPlaceArePairedByTheirId) {
    // A row inserted early shifts every node after it; only the new row and
    // the node that really changed are reported.
    A11yTree before = base_tree();
    A11yTree after = base_tree();
    after.nodes.insert(after.nodes.begin() + 1, a11y_node(5, 1, A11yRole::Label, "Connexion…"));
    // After the insertion the order is 1, 5, 2, 3, 4, and the swap makes it 1, 5, 4, 3, 2. Nodes 2
    // and 4 were only moved, so they are not reported.
    std::swap(after.nodes[2], after.nodes[4]);
    node(after, 3).value = "sud";
    EXPECT_THAT(diff_a11y_trees(before, after), ElementsAreArray({A11yChange{Kind::Added, 5}, {Kind::Value, 3}}));
    EXPECT_THAT(diff_a11y_trees(after, before), ElementsAreArray({A11yChange{Kind::Removed, 5}, {Kind::Value, 3}}));
}

TEST(TreeDiff, RemovedChildrenComeBeforeTheirParent) {
    A11yTree before = base_tree();
    before.add(a11y_node(8, 3, A11yRole::TextRun));
    before.add(a11y_node(9, 8, A11yRole::TextRun));
    A11yTree after = base_tree();
    // Erases node 3. Its child 8 and grandchild 9 are absent from after too, and the three are
    // reported deepest first.
    after.nodes.erase(after.nodes.begin() + 2);
    EXPECT_THAT(diff_a11y_trees(before, after),
                ElementsAreArray({A11yChange{Kind::Removed, 9}, {Kind::Removed, 8}, {Kind::Removed, 3}}));
}

}  // namespace
}  // namespace orlune
