/*
 * Checks that a KeptForm keyed by chapter_text_key rebuilds the chapter's text only on frames
 * where the book's revision, current chapter, chapters, wrap width or style changed. Each step
 * changes the book, the width or the style, then draws one frame through kept.get, whose builder
 * counts its calls. Each step states whether a rebuild is expected, and the shown text must match
 * the current chapter either way.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/book/book_layout.h"
#include "app/gui/kept_form.h"

namespace orlune {
namespace {

// An open book at revision 4 with two chapters, the first holding a colour marker; the revision is
// set so a later step can change it to 9.
BookData two_chapters() {
    BookData book;
    book.chapters = {{"Un", "Premier &CLR[#f00]texte&ECL"}, {"Deux", "Second texte"}};
    book.open = true;
    book.revision = 4;
    return book;
}

// The chapter is laid out again when the book, the chapter, the width or
// the style change, and never on a frame where none did.
TEST(ChapterTextKey, LaidOutAgainOnlyWhenWhatItShowsChanges) {
    // change edits the book, the wrap width or the style in place before the frame; made says
    // whether that frame must call the builder.
    struct Step {
        std::string what;
        std::function<void(BookData&, float&, MarkupStyle&)> change;
        bool made;
    };
    // Steps run in order on shared state, so "same chapter" sets current to 1 again after "next
    // chapter" and expects no rebuild.
    const std::vector<Step> steps = {
        {"nothing", [](BookData&, float&, MarkupStyle&) {}, false},
        {"next chapter", [](BookData& b, float&, MarkupStyle&) { b.current = 1; }, true},
        {"same chapter", [](BookData& b, float&, MarkupStyle&) { b.current = 1; }, false},
        {"narrower", [](BookData&, float& w, MarkupStyle&) { w = 300.0f; }, true},
        {"larger font", [](BookData&, float&, MarkupStyle& s) { s.font_size = 20.0f; }, true},
        {"new colour", [](BookData&, float&, MarkupStyle& s) { s.foreground = Color{1, 2, 3, 255}; }, true},
        {"a new book", [](BookData& b, float&, MarkupStyle&) { b.revision = 9; }, true},
        {"chapters replaced in place",
         [](BookData& b, float&, MarkupStyle&) { b.chapters = {{"Un", "Autre"}, {"Deux", "Encore"}, {"Trois", "Fin"}}; }, true},
        {"nothing again", [](BookData&, float&, MarkupStyle&) {}, false},
    };
    BookData book = two_chapters();
    float wrap = 480.0f;
    MarkupStyle style;
    KeptForm<ChapterTextKey, std::string> kept;
    int made = 0;
    // The key is recomputed from the current book, width and style on every frame, and the builder
    // runs only when kept.get makes a new value.
    auto shown = [&] {
        return kept.get(chapter_text_key(book, wrap, style, 15.0f), [&] {
            ++made;
            return std::string(*book_current_content(book));
        });
    };
    // Primes the cache so the first "nothing" step is compared against a kept value.
    shown();
    for (const auto& step : steps) {
        const int before = made;
        step.change(book, wrap, style);
        EXPECT_EQ(shown(), *book_current_content(book)) << step.what;
        EXPECT_EQ(made - before, step.made ? 1 : 0) << step.what;
        // made_now must agree with the builder count for the frame just drawn.
        EXPECT_EQ(kept.made_now(), step.made) << step.what;
    }
}

}  // namespace
}  // namespace orlune
