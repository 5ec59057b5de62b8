/*
 * Checks that a11y_text_edit reduces two versions of a text to {position, removed, inserted},
 * covering only the characters that changed.
 */
#include <gtest/gtest.h>

#include "app/a11y/a11y_text_edit.h"

namespace orlune {
namespace {

TEST(A11yTextEdit, OnlyTheCharactersThatChanged) {
    struct Case {
        const char* name;
        std::u32string before, after;
        A11yTextEdit edit;
    };
    // The common start and end are trimmed: "al" to "all" inserts "l" at 2, and "sud-est" to
    // "nord-est" keeps "d-est", replacing "su" by "nor" at 0.
    const Case cases[] = {
        {"typed at the end", U"nor", U"nord", {3, U"", U"d"}},
        {"typed in the middle", U"nrd", U"nord", {1, U"", U"o"}},
        {"backspace", U"nord", U"nor", {3, U"d", U""}},
        {"line sent", U"nord", U"", {0, U"nord", U""}},
        {"first key", U"", U"n", {0, U"", U"n"}},
        {"a doubled letter", U"al", U"all", {2, U"", U"l"}},
        {"completion cycled", U"dire attaquer", U"dire attendre", {8, U"aquer", U"endre"}},
        {"completion cancelled", U"dire attaquer", U"dire att", {8, U"aquer", U""}},
        {"accents", U"été", U"états", {2, U"é", U"ats"}},
        {"same end", U"sud-est", U"nord-est", {0, U"su", U"nor"}},
        {"unchanged", U"sud", U"sud", {3, U"", U""}},
    };
    for (const auto& c : cases) EXPECT_EQ(a11y_text_edit(c.before, c.after), c.edit) << c.name;
}

}  // namespace
}  // namespace orlune
