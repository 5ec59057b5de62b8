/*
 * These tests check the book reader's pure layout helpers and BookData queries with plain numbers
 * and no window. The helpers covered are the split between list and text, the wrap width, the list
 * height, the window placement, the content and version lookups, and close_book.
 */
#include "app/book/book_layout.h"

#include <gtest/gtest.h>

namespace orlune {
namespace {

TEST(BookColumns, ListTakesAQuarterUpTo160AndTheTextTheRest) {
    struct Case {
        float available;
        float list;
        float text;
    };
    // In these cases the list takes 0.28 of the space, capped at 160, and the text gets the rest
    // minus 9. For example, 400 gives a list of 112 and text of 279. At 100, 100 − 28 − 9 = 63
    // would be too narrow, so the text is held at 80.
    const Case cases[] = {
        {684, 160, 684 - 160 - 9},  // wide: the list stops at 160
        {400, 112, 400 - 112 - 9},
        {150, 42, 99},
        {100, 28, 80},  // narrow: the text keeps 80 points
    };
    for (const auto& c : cases) {
        const auto columns = book_columns(c.available, 8.0f);
        EXPECT_FLOAT_EQ(columns.list, c.list) << c.available;
        EXPECT_FLOAT_EQ(columns.text, c.text) << c.available;
    }
}

TEST(BookColumns, TextWrapsAtLastFrameWidthLessTwentyAndTheListLeavesRoomForTheVersion) {
    // A fresh BookData gives a wrap width of 480. At 70 the result is 60, not 50, so the rule
    // isn't a plain subtraction at small widths.
    EXPECT_FLOAT_EQ(book_wrap_width(BookData{}.reader_width), 480.0f);  // the first frame
    EXPECT_FLOAT_EQ(book_wrap_width(515.0f), 495.0f);
    EXPECT_FLOAT_EQ(book_wrap_width(70.0f), 60.0f);
    // Passing true takes 20 points off the list height, leaving room for the version label.
    EXPECT_FLOAT_EQ(book_list_height(400.0f, true), 380.0f);
    EXPECT_FLOAT_EQ(book_list_height(400.0f, false), 400.0f);
}

TEST(BookWindowPlacement, CompactNormalAndNarrow) {
    const auto normal = book_window_placement(false, 1280, 800);
    EXPECT_EQ((std::array{normal.x, normal.y, normal.width, normal.height}), (std::array{200.f, 120.f, 700.f, 450.f}));
    EXPECT_FLOAT_EQ(normal.min_width, 300.0f);
    EXPECT_FLOAT_EQ(normal.min_height, 150.0f);

    // In compact mode the window sits 4 points from the left with width 600 − 8 = 592 and height
    // 240. A 200-high screen gives a height of 150.
    const auto compact = book_window_placement(true, 600, 400);
    EXPECT_EQ((std::array{compact.x, compact.y, compact.width}), (std::array{4.f, 40.f, 592.f}));
    EXPECT_FLOAT_EQ(compact.height, 240.0f);
    EXPECT_FLOAT_EQ(book_window_placement(true, 600, 200).height, 150.0f);

    // The minimum width is 8 less than the screen width, and it bottoms out at 0 instead of going
    // negative.
    EXPECT_FLOAT_EQ(book_window_placement(true, 250, 400).min_width, 242.0f);
    EXPECT_FLOAT_EQ(book_window_placement(true, 5, 400).min_width, 0.0f);
    EXPECT_FLOAT_EQ(book_window_placement(true, 5, 400).width, 0.0f);
}

BookData book_of(std::vector<BookChapter> chapters, std::string version = "1.2") {
    BookData book;
    book.title = "Chroniques";
    book.version = std::move(version);
    book.chapters = std::move(chapters);
    book.open = true;
    return book;
}

TEST(BookData, ShownContentVersionAndClose) {
    BookData book = book_of({{"I", "Au &CLR[#f00]début&ECL"}});
    EXPECT_TRUE(book_window_shown(book));
    EXPECT_EQ(book_current_content(book), "Au &CLR[#f00]début&ECL");
    EXPECT_EQ(book_version_label(book), "v1.2");
    EXPECT_FALSE(book_version_label(book_of({{"I", ""}}, "")));

    // Index 1 is past the only chapter, so the lookup gives no content rather than failing.
    book.current = 1;  // out of range: nothing, not a failure
    EXPECT_FALSE(book_current_content(book));

    // With no chapters the reader isn't shown, even though book_of marks it open.
    EXPECT_FALSE(book_window_shown(book_of({})));

    // Closing hides the reader and keeps the book, to be opened again.
    close_book(book);
    // The chapters, current index and reader_width of 500 all survive close_book.
    EXPECT_FALSE(book_window_shown(book));
    EXPECT_EQ(book.chapters.size(), 1u);
    EXPECT_EQ(book.current, 1u);
    EXPECT_FLOAT_EQ(book.reader_width, 500.0f);
}

}  // namespace
}  // namespace orlune
