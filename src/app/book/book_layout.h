#pragma once
// The reader window's geometry and the state changes it makes, without a
// window.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/markup/markup_style.h"
#include "app/model/book_data.h"

namespace orlune {

struct BookColumns {
    float list = 0.0f;
    float text = 0.0f;
};

// Side by side in the inner width A, with the toolkit's horizontal item
// spacing between them.
BookColumns book_columns(float available_width, float item_spacing);
// The chapter list's scroll area leaves room for the version label.
float book_list_height(float available_height, bool has_version);
// The text column wraps at its width of the previous frame.
float book_wrap_width(float reader_width);

struct BookPlacement {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float min_width = 0.0f;
    float min_height = 0.0f;
};
// Where the reader first appears, and its smallest size, for a window of
// the given size.
BookPlacement book_window_placement(bool compact, float screen_width, float screen_height);

bool book_window_shown(const BookData& book);
// "v" and the version; nothing for an empty version.
std::optional<std::string> book_version_label(const BookData& book);
// The current chapter's marked-up text; nothing for an index out of range.
std::optional<std::string_view> book_current_content(const BookData& book);
// What the shown chapter's laid-out text depends on. The chapters' place
// guards against a book changed without its revision.
struct ChapterTextKey {
    std::uint64_t revision = 0;
    const void* chapters = nullptr;
    std::size_t count = 0;
    std::size_t current = 0;
    float wrap = 0.0f;
    MarkupStyle style;
    float fonts_size = 0.0f;
    bool operator==(const ChapterTextKey& other) const;
};
ChapterTextKey chapter_text_key(const BookData& book, float wrap, const MarkupStyle& style, float fonts_size);

// Closing hides the reader; the book stays, to be opened again.
void close_book(BookData& book);

}  // namespace orlune
