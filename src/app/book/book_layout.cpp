/*
 * Geometry and state helpers for the book reader that need no window, worked out from plain
 * numbers. They give the column widths, the wrap width and the first placement, whether the reader
 * shows, and the key that tells when the current chapter's laid-out text must be redone.
 */
#include "app/book/book_layout.h"

#include <algorithm>

namespace orlune {

BookColumns book_columns(float available_width, float item_spacing) {
    // The chapter list takes 28% of the width, capped at 160 points. The text column gets the
    // rest, less the spacing and one point, and never less than 80. With width 700 and spacing 8,
    // the list is 160 and the text is 700 − 160 − 9 = 531.
    const float list = std::min(0.28f * available_width, 160.0f);
    return {list, std::max(available_width - list - (item_spacing + 1.0f), 80.0f)};
}

float book_list_height(float available_height, bool has_version) {
    return has_version ? available_height - 20.0f : available_height;
}

float book_wrap_width(float reader_width) { return std::max(reader_width - 20.0f, 60.0f); }

BookPlacement book_window_placement(bool compact, float screen_width, float screen_height) {
    BookPlacement p;
    if (compact) {
        p.x = 4.0f;
        p.y = 40.0f;
        p.width = std::max(screen_width - 8.0f, 0.0f);
        // Compact mode fills nearly the whole width, leaving 4 points on each side, and takes 60%
        // of the height with a floor of 150.
        p.height = std::max(0.6f * screen_height, 150.0f);
    } else {
        p.x = 200.0f;
        p.y = 120.0f;
        p.width = 700.0f;
        p.height = 450.0f;
    }
    // A window narrower than 8 points must not ask for a negative size.
    p.min_width = std::max(std::min(screen_width - 8.0f, 300.0f), 0.0f);
    p.min_height = 150.0f;
    return p;
}

bool book_window_shown(const BookData& book) { return book.open && !book.chapters.empty(); }

std::optional<std::string> book_version_label(const BookData& book) {
    if (book.version.empty()) return std::nullopt;
    return "v" + book.version;
}

std::optional<std::string_view> book_current_content(const BookData& book) {
    if (book.current >= book.chapters.size()) return std::nullopt;
    return book.chapters[book.current].content;
}

void close_book(BookData& book) { book.open = false; }

bool ChapterTextKey::operator==(const ChapterTextKey& other) const {
    // Of the style, only the font size and the foreground colour count; a change to any other
    // style field leaves two keys equal.
    return revision == other.revision && chapters == other.chapters && count == other.count &&
           current == other.current && wrap == other.wrap && style.font_size == other.style.font_size &&
           style.foreground == other.style.foreground && fonts_size == other.fonts_size;
}

ChapterTextKey chapter_text_key(const BookData& book, float wrap, const MarkupStyle& style, float fonts_size) {
    return {book.revision, book.chapters.data(), book.chapters.size(), book.current, wrap, style, fonts_size};
}

}  // namespace orlune
