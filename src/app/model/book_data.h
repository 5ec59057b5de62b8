#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orlune {

struct BookChapter {
    std::string title;    // plain text, the list entry
    std::string content;  // with the inline markup
    bool operator==(const BookChapter&) const = default;
};

// A book sent by the server, and its reader window. The empty value is a
// closed reader with no book.
struct BookData {
    std::string title;
    std::string version;
    std::vector<BookChapter> chapters;
    std::size_t current = 0;
    // The text column's width at the previous frame.
    float reader_width = 500.0f;
    bool open = false;
    // Changes whenever a book replaces this one, so the reader knows when to
    // lay its chapter out again.
    std::uint64_t revision = 0;
};

}  // namespace orlune
