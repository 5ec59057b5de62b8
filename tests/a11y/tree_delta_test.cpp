/*
 * Checks a11y_tree_delta and IndexedTree::apply. A delta names the removed ids, hands over the
 * nodes that are new or changed, and hands over again the full child lists of parents whose
 * children changed. Applying it to the tree before must give the tree after, lookup by lookup.
 * A11yTreeDelta::then folds the deltas of successive frames into one that must lead to the last
 * tree.
 */
#include "app/a11y/tree_delta.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/a11y/indexed_tree.h"
#include "app/a11y/tree_diff.h"

namespace orlune {
namespace {
// Helper names of its own: the folder's tests are built as one unit.
namespace delta {

using ::testing::ElementsAreArray;
using Ids = std::vector<std::uint64_t>;

// The window (1) with its button (2), the journal (5) and its rows
// (100-102), the input line (4); a popup (7) with its button (10).
A11yTree sample_tree() {
    A11yTree tree;
    tree.add(a11y_node(1, std::nullopt, A11yRole::Window, "Orlune"));
    tree.add(a11y_node(2, 1, A11yRole::Button, "Entrer"));
    tree.add(a11y_node(5, 1, A11yRole::MultilineText, "Journal"));
    tree.add(a11y_text_run(100, 5, "Bonjour.", {}));
    tree.add(a11y_text_run(101, 5, "Il pleut.", {}));
    tree.add(a11y_text_run(102, 5, "Au revoir.", {}));
    tree.add(a11y_node(4, 1, A11yRole::TextInput, "Saisie"));
    tree.add(a11y_node(7, std::nullopt, A11yRole::Window, "Aide"));
    tree.add(a11y_node(10, 7, A11yRole::Button, "Fermer"));
    return tree;
}

// Gives writable access to a node for the edits; the id must be in the tree, since find's result
// is dereferenced.
A11yNode& node(A11yTree& tree, std::uint64_t id) { return const_cast<A11yNode&>(*tree.find(id)); }

// Removes only the nodes with this id, not their children.
void erase(A11yTree& tree, std::uint64_t id) {
    std::erase_if(tree.nodes, [id](const A11yNode& n) { return n.id == id; });
}

// Puts the node before the one with id before, or at the end if there is no such node.
void insert_before(A11yTree& tree, std::uint64_t before, A11yNode added) {
    auto at = std::find_if(tree.nodes.begin(), tree.nodes.end(), [before](const A11yNode& n) { return n.id == before; });
    tree.nodes.insert(at, std::move(added));
}

// Every lookup the adapters make, against what the flat tree says: each
// node by id, its place among the nodes of its parent, each parent's
// children and the top, in tree order.
void expect_follows(const IndexedTree& got, const A11yTree& want) {
    EXPECT_EQ(got.size(), want.nodes.size());
    EXPECT_EQ(got.focus(), want.focus);
    EXPECT_EQ(got.window_active(), want.window_active);
    // Builds each parent's expected children, in the order they appear in the flat list, as the
    // nodes are walked.
    std::vector<std::pair<std::optional<std::uint64_t>, Ids>> families;
    for (const auto& n : want.nodes) {
        auto family = std::find_if(families.begin(), families.end(), [&](const auto& f) { return f.first == n.parent; });
        if (family == families.end()) family = families.insert(families.end(), {n.parent, {}});
        SCOPED_TRACE(n.id);
        const A11yNode* found = got.find(n.id);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, n);
        // A node's place is the number of its siblings met before it.
        EXPECT_EQ(got.index_in_parent(n.id), family->second.size());
        family->second.push_back(n.id);
    }
    for (const auto& [parent, ids] : families) {
        SCOPED_TRACE(parent.value_or(0));
        EXPECT_THAT(got.children(parent), ElementsAreArray(ids));
    }
    // If the tree after has no parentless node, no top may remain either.
    bool top_listed = std::any_of(families.begin(), families.end(), [](const auto& f) { return !f.first; });
    if (!top_listed) {
        EXPECT_TRUE(got.top().empty());
    }
}

Ids ids_of(const std::vector<A11yNode>& nodes) {
    Ids ids;
    for (const auto& n : nodes) ids.push_back(n.id);
    return ids;
}

// One edit of the sample and the delta it must give, with removed and nodes in the order the delta
// lists them.
struct Edit {
    const char* name;
    std::function<void(A11yTree&)> edit;
    Ids removed;
    Ids nodes;                          // the nodes handed over
    std::vector<A11yChildren> children;  // the families handed over again
};

// A change to a node's own fields, bounds and role included, hands over only that node. A parent's
// whole child list goes too when its children are added, removed, reordered or taken elsewhere.
const Edit kEdits[] = {
    {"nothing", [](A11yTree&) {}, {}, {}, {}},
    {"a row's text", [](A11yTree& t) { node(t, 101) = a11y_text_run(101, 5, "Il neige.", {}); }, {}, {101}, {}},
    {"a button moved on the screen", [](A11yTree& t) { node(t, 2).bounds = {10, 20, 30, 40}; }, {}, {2}, {}},
    {"the focus", [](A11yTree& t) { node(t, 4).focused = true; t.focus = 4; }, {}, {4}, {}},
    {"a row added at the end of the journal",
     [](A11yTree& t) { insert_before(t, 4, a11y_text_run(103, 5, "Bonsoir.", {})); },
     {},
     {103},
     {{5, {100, 101, 102, 103}}}},
    {"a row gone", [](A11yTree& t) { erase(t, 101); }, {101}, {}, {{5, {100, 102}}}},
    {"two siblings change places",
     [](A11yTree& t) {
         A11yNode button = *t.find(2);
         erase(t, 2);
         // The button now sits after the journal in the flat list, so only the window's children
         // are handed over again, as 5, 2, 4, with no node.
         insert_before(t, 4, button);
     },
     {},
     {},
     {{1, {5, 2, 4}}}},
    {"a button taken into another window",
     [](A11yTree& t) { node(t, 10).parent = 1; },
     {},
     {10},
     {{1, {2, 5, 4, 10}}, {7, {}}}},
    {"a window and its button gone",
     [](A11yTree& t) {
         // Two families are handed over: the top, now only window 1, and the gone window's own
         // family, as empty.
         erase(t, 10);
         erase(t, 7);
     },
     {7, 10},
     {},
     {{std::nullopt, {1}}, {7, {}}}},
    {"a field that becomes a label", [](A11yTree& t) { node(t, 4).role = A11yRole::Label; }, {}, {4}, {}},
    {"a window opened in front",
     [](A11yTree& t) { insert_before(t, 1, a11y_node(3, std::nullopt, A11yRole::Window, "Question")); },
     {},
     {3},
     {{std::nullopt, {3, 1, 7}}}},
    {"the whole journal replaced",
     [](A11yTree& t) {
         // Three removals and one new row, so the journal's list becomes just 200.
         for (std::uint64_t id : {100, 101, 102}) erase(t, id);
         insert_before(t, 4, a11y_text_run(200, 5, "Autre chose.", {}));
     },
     {100, 101, 102},
     {200},
     {{5, {200}}}},
};

// Each edit is applied to a fresh sample, so the cases do not depend on one another.
TEST(TreeDelta, HandsOverWhatChangedAndTheTreeFollows) {
    for (const auto& c : kEdits) {
        SCOPED_TRACE(c.name);
        const A11yTree before = sample_tree();
        A11yTree after = sample_tree();
        c.edit(after);
        const A11yTreeDelta delta = a11y_tree_delta(before, after);
        EXPECT_THAT(delta.removed, ElementsAreArray(c.removed));
        EXPECT_THAT(ids_of(delta.nodes), ElementsAreArray(c.nodes));
        EXPECT_THAT(delta.children, ElementsAreArray(c.children));
        IndexedTree published(before);
        published.apply(delta);
        expect_follows(published, after);
    }
}

// A bridge whose thread is behind folds several frames into one delta.
TEST(TreeDelta, FramesFoldedIntoOneLeadToTheLastTree) {
    // Each edit applies to the frame left by the one before, so each delta goes from one frame to
    // the next.
    const std::vector<std::vector<const char*>> runs = {
        {"a row added at the end of the journal", "a row gone"},
        {"a row gone", "nothing", "the whole journal replaced"},
        {"a window and its button gone", "a window opened in front", "the focus"},
        {"a button taken into another window", "two siblings change places", "a row's text"},
    };
    // The name must match one of kEdits, since the search result is dereferenced.
    auto edit_named = [](std::string_view name) -> const Edit& {
        return *std::find_if(std::begin(kEdits), std::end(kEdits), [&](const Edit& e) { return e.name == name; });
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.front());
        A11yTree frame = sample_tree();
        const A11yTree first = frame;
        A11yTreeDelta folded;
        for (const char* name : run) {
            A11yTree next = frame;
            edit_named(name).edit(next);
            // then adds the later delta onto what has been folded so far.
            folded.then(a11y_tree_delta(frame, next));
            frame = std::move(next);
        }
        IndexedTree published(first);
        published.apply(folded);
        expect_follows(published, frame);
    }
    // A row gone, then back under the same id with another text; a row
    // added, then gone.
    A11yTree back = sample_tree();
    node(back, 101) = a11y_text_run(101, 5, "De retour.", {});
    A11yTree gone = sample_tree();
    erase(gone, 101);
    A11yTree added = sample_tree();
    insert_before(added, 4, a11y_text_run(103, 5, "Bonsoir.", {}));
    const std::vector<std::vector<const A11yTree*>> frames = {{&gone, &back}, {&added, &back}};
    for (const auto& run : frames) {
        // Folds a removal or an addition with a delta that undoes it. Row 101 must come back with
        // its new text, and row 103 must be gone.
        A11yTreeDelta folded = a11y_tree_delta(sample_tree(), *run[0]);
        folded.then(a11y_tree_delta(*run[0], *run[1]));
        IndexedTree published(sample_tree());
        published.apply(folded);
        expect_follows(published, *run[1]);
    }
}

}  // namespace delta
}  // namespace
}  // namespace orlune
