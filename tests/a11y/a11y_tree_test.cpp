/*
 * Checks the row and plain nodes the accessibility tree is built from. It covers a row's
 * per-character byte lengths and per-word character lengths, stable ids, value comparison of whole
 * trees, focus taken from the focused node, and trimmed labels.
 */
#include <gtest/gtest.h>

#include "app/a11y/a11y_tree.h"

#include <string>
#include <vector>

namespace orlune {
namespace {

TEST(A11yTextRun, CharacterAndWordLengthsFollowTheJournalWords) {
    auto node = a11y_text_run(a11y_id("rangee", 3), a11y_id("journal"), "Été, l'île", {0, 0, 100, 20});
    EXPECT_EQ(node.role, A11yRole::TextRun);
    EXPECT_TRUE(node.read_only);
    // One UTF-8 byte length per character: each accented letter takes 2 bytes and the rest take 1,
    // giving ten entries for ten characters.
    EXPECT_EQ(node.character_lengths, (std::vector<std::uint8_t>{2, 1, 2, 1, 1, 1, 1, 2, 1, 1}));
    // "Été, " then "l'" then "île"
    EXPECT_EQ(node.word_lengths, (std::vector<std::uint8_t>{5, 2, 3}));
}

TEST(A11yTextRun, CharactersOutsideTheBasicPlaneAndMalformedBytes) {
    struct Case {
        const char* name;
        std::string row;
        std::vector<std::uint8_t> characters;
        std::vector<std::uint8_t> words;
    };
    // Word lengths count characters, and characters that are not letters stay with the word before
    // them. In the emoji case, the space, the emoji and the next space make the first word 7 long.
    const Case cases[] = {
        // A mathematical letter beyond U+FFFF is a letter; an emoji is not.
        {"letter beyond the plane", "a\xF0\x9D\x90\x80" "b c", {1, 4, 1, 1, 1}, {4, 1}},
        {"emoji", "lune \xF0\x9F\x8C\x99 ok", {1, 1, 1, 1, 1, 4, 1, 1, 1}, {7, 2}},
        // A broken sequence is one character that is not a letter.
        {"cut lead byte", "\xC3x", {2}, {1}},
        {"stray continuation", "ab\x80" "cd", {1, 1, 1, 1, 1}, {3, 2}},
        {"truncated at the end", "ab\xE2\x82", {1, 1, 2}, {3}},
    };
    for (const auto& c : cases) {
        const auto node = a11y_text_run(1, 2, c.row, {});
        EXPECT_EQ(node.character_lengths, c.characters) << c.name;
        EXPECT_EQ(node.word_lengths, c.words) << c.name;
    }
}

TEST(A11yTree, IdsAreStableAndTreesCompareByValue) {
    EXPECT_EQ(a11y_id("saisie"), a11y_id("saisie"));
    EXPECT_NE(a11y_id("live", 0), a11y_id("live", 1));

    auto build = [](std::string value, bool focused) {
        A11yTree tree;
        tree.add(a11y_node(a11y_id("window"), std::nullopt, A11yRole::Window, "Orlune"));
        auto field = a11y_node(a11y_id("saisie"), a11y_id("window"), A11yRole::TextInput, "Saisie : ");
        field.value = std::move(value);
        field.focused = focused;
        tree.add(std::move(field));
        return tree;
    };
    auto a = build("nord", true);
    // Adding a node marked focused sets the tree's focus to that node's id.
    EXPECT_EQ(a.focus, a11y_id("saisie"));
    EXPECT_EQ(a, build("nord", true));
    EXPECT_NE(a, build("sud", true));
    ASSERT_NE(a.find(a11y_id("saisie")), nullptr);
    // The space the window draws before the field is not spoken.
    EXPECT_EQ(a.find(a11y_id("saisie"))->label, "Saisie :");
}

}  // namespace
}  // namespace orlune
