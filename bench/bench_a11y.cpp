// The frame's cost of the accessibility tree with a full journal window:
// building the nodes, then the diff the platform bridge runs every frame.
#include <benchmark/benchmark.h>

#include <string>

#include "app/a11y/a11y_text_rows.h"
#include "app/a11y/a11y_tree.h"
#include "app/a11y/tree_diff.h"

namespace orlune {
namespace {

constexpr int kReviewLines = 1000;  // the review list's cap

std::string journal_text() {
    std::string text;
    for (int i = 0; i < kReviewLines; ++i) {
        if (i) text += '\n';
        text += "Ligne " + std::to_string(i) +
                " : l'averse s'abat sur la place, un garde crie « Halte ! » et l’été s’achève.";
    }
    return text;
}

// With `rows`, the journal's rows come from the cache the window keeps
// between frames, as on every frame after the one that opens it.
void fill_tree(A11yTree& tree, const std::string& journal, const std::string& live, A11yTextRows* rows) {
    tree.clear();
    const auto root = a11y_id("window");
    tree.add(a11y_node(root, std::nullopt, A11yRole::Window, "Orlune"));
    const auto field_id = a11y_id("journal_texte");
    A11yNode field = a11y_node(field_id, root, A11yRole::MultilineText, "Journal des messages");
    field.value = journal;
    field.read_only = true;
    field.caret = A11yCaret{journal.size(), journal.size()};
    tree.add(std::move(field));
    if (rows) {
        for (const auto& row : rows->rows(field_id, "journal_rangee", journal)) {
            A11yNode node = row;
            node.bounds = {0, 0, 800, 16};
            tree.add(std::move(node));
        }
    }
    std::size_t index = 0;
    std::size_t start = 0;
    while (!rows && start <= journal.size()) {
        auto end = journal.find('\n', start);
        if (end == std::string::npos) end = journal.size();
        tree.add(a11y_text_run(a11y_id("journal_rangee", index++), field_id,
                               std::string_view(journal).substr(start, end - start), {0, 0, 800, 16}));
        start = end + 1;
    }
    A11yNode input = a11y_node(a11y_id("saisie"), root, A11yRole::TextInput, "Saisie : ");
    input.value = "";
    input.focused = true;
    tree.add(std::move(input));
    for (std::uint64_t i = 0; i < 4; ++i) {
        A11yNode node = a11y_node(a11y_id("live", i), root, A11yRole::Label);
        node.live = i < 2 ? A11yLive::Polite : A11yLive::Assertive;
        if (i == 0 && !live.empty()) node.value = live;
        tree.add(std::move(node));
    }
}

A11yTree build_tree(const std::string& journal, const std::string& live) {
    A11yTree tree;
    fill_tree(tree, journal, live, nullptr);
    return tree;
}

void BM_A11yBuildFullJournal(benchmark::State& state) {
    const std::string journal = journal_text();
    for (auto _ : state) benchmark::DoNotOptimize(build_tree(journal, ""));
}
BENCHMARK(BM_A11yBuildFullJournal)->Unit(benchmark::kMicrosecond);

// The frame that opens the window: its rows are split and measured, into
// the storage of the frame before.
void BM_A11yBuildFullJournalOpening(benchmark::State& state) {
    const std::string journal = journal_text();
    A11yTree tree;
    fill_tree(tree, journal, "", nullptr);
    for (auto _ : state) {
        A11yTextRows rows;
        fill_tree(tree, journal, "", &rows);
        benchmark::DoNotOptimize(tree.nodes.data());
    }
}
BENCHMARK(BM_A11yBuildFullJournalOpening)->Unit(benchmark::kMicrosecond);

// The same tree on a later frame of the open window, as the client builds
// it: rows from the cache, into the storage of the frame before.
void BM_A11yBuildFullJournalCachedRows(benchmark::State& state) {
    const std::string journal = journal_text();
    A11yTextRows rows;
    A11yTree tree;
    for (auto _ : state) {
        fill_tree(tree, journal, "", &rows);
        benchmark::DoNotOptimize(tree.nodes.data());
    }
}
BENCHMARK(BM_A11yBuildFullJournalCachedRows)->Unit(benchmark::kMicrosecond);

// An idle frame: nothing changed, the bridge sends nothing.
void BM_A11yDiffUnchanged(benchmark::State& state) {
    const std::string journal = journal_text();
    const A11yTree before = build_tree(journal, "");
    const A11yTree after = build_tree(journal, "");
    for (auto _ : state) benchmark::DoNotOptimize(diff_a11y_trees(before, after));
}
BENCHMARK(BM_A11yDiffUnchanged)->Unit(benchmark::kMicrosecond);

// A frame where one text arrives: the live slot and the journal change.
void BM_A11yDiffNewText(benchmark::State& state) {
    const std::string journal = journal_text();
    const A11yTree before = build_tree(journal, "");
    const A11yTree after = build_tree(journal + "\nUne cloche sonne.", "Une cloche sonne.");
    for (auto _ : state) benchmark::DoNotOptimize(diff_a11y_trees(before, after));
}
BENCHMARK(BM_A11yDiffNewText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orlune
