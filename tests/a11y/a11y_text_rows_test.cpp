/*
 * Checks that A11yTextRows turns a field's text into one text-run node per line, with ids numbered
 * from a row prefix. Asking again with the same characters must return the rows and kept text
 * already built, and a different text must rebuild them.
 */
#include <gtest/gtest.h>

#include "app/a11y/a11y_text_rows.h"

namespace orlune {
namespace {

TEST(A11yTextRows, OneRunPerLineBuiltOnceForTheSameText) {
    A11yTextRows cache;
    const auto field = a11y_id("journal_texte");
    const std::string text = "Il pleut.\r\nl'été s'achève\n";
    const auto& rows = cache.rows(field, "journal_rangee", text);
    // The CR LF and the final line feed both end rows, and no empty third row follows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], a11y_text_run(a11y_id("journal_rangee", 0), field, "Il pleut.", {}));
    EXPECT_EQ(rows[1], a11y_text_run(a11y_id("journal_rangee", 1), field, "l'été s'achève", {}));
    // This counts characters of the whole text, not bytes: 9 + 2 for the CR LF + 14 + 1 for the
    // last line feed = 26. The later 17 is 9 + 1 + 7.
    EXPECT_EQ(cache.characters(), 26u);

    const A11yNode* first = rows.data();
    const char* kept = cache.text().data();
    EXPECT_EQ(cache.text(), text);
    EXPECT_EQ(cache.rows(field, "journal_rangee", std::string(text)).data(), first);  // same text, not rebuilt
    EXPECT_EQ(cache.text().data(), kept);  // nor copied again for the field

    const auto& changed = cache.rows(field, "journal_rangee", "Il pleut.\nnouveau");
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(*changed[1].value, "nouveau");
    EXPECT_EQ(cache.characters(), 17u);
    EXPECT_TRUE(cache.rows(field, "journal_rangee", "").empty());
}

}  // namespace
}  // namespace orlune
