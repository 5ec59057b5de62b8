#include "app/a11y/a11y_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "app/a11y/indexed_tree.h"
#include "app/a11y/tree_delta.h"
#include "app/a11y/tree_diff.h"

// The allocations of a mebibyte or more this test binary makes: a copy of a
// long text is one of them.
namespace {
constexpr std::size_t kLarge = std::size_t{1} << 20;
std::atomic<std::size_t> g_large_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (size >= kLarge) ++g_large_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace orlune {
namespace {

// A journal entry of 4 MiB, as the journal keeps it between frames: its
// white space at the ends is left out of the tree's label.
A11yTree journal_frame(const A11yText& entry, float top) {
    A11yTree tree;
    tree.add(a11y_node(1, std::nullopt, A11yRole::Window, "Orlune"));
    A11yNode node = a11y_node(2, 1, A11yRole::Label, entry);
    node.bounds = {0.0f, top, 800.0f, 600.0f};
    tree.add(std::move(node));
    return tree;
}

TEST(A11yText, ALongTextPublishedFrameAfterFrameIsNeverCopied) {
    std::string text = "  ";
    text.reserve((4 << 20) + 7);
    text.append(4 << 20, 'x');
    text += " fin\n";
    const std::size_t at_start = g_large_allocations;
    // Taken, not copied.
    const A11yText entry(std::move(text));
    ASSERT_EQ(g_large_allocations - at_start, 0u);
    // The first frame made and handed over whole; the second moves the text
    // on the screen, so the node goes over again.
    const A11yTree first = journal_frame(entry, 0.0f);
    IndexedTree published(first);
    const A11yTree second = journal_frame(entry, 40.0f);
    EXPECT_EQ(diff_a11y_trees(first, second).size(), 0u);
    const A11yTreeDelta delta = a11y_tree_delta(first, second);
    ASSERT_EQ(delta.nodes.size(), 1u);
    published.apply(delta);
    EXPECT_EQ(g_large_allocations - at_start, 0u);
    const A11yNode* node = published.find(2);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->label.data(), entry.data() + 2);
    EXPECT_EQ(node->label.size(), (4u << 20) + 4);
    EXPECT_EQ(node->bounds.y, 40.0f);
}

TEST(A11yText, ComparesByItsCharacters) {
    struct Case {
        A11yText a;
        A11yText b;
        bool equal;
    };
    const A11yText shared("Bonjour.");
    const Case cases[] = {
        {shared, shared, true},
        {A11yText("Bonjour."), A11yText(std::string("Bonjour.")), true},
        {A11yText(" Bonjour. ").trimmed(), shared, true},
        {A11yText("Bonjour"), shared, false},
        {A11yText(), A11yText(""), true},
        {A11yText(), A11yText(" ").trimmed(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a.view()) + " / " + std::string(c.b.view()));
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

}  // namespace
}  // namespace orlune
