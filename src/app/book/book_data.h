#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace orlune {

// A book sent by the server, and its reader window.
struct BookData {
    std::string title;
    std::string version;
    std::vector<std::pair<std::string, std::string>> chapters;  // (title, content)
    std::size_t chapter = 0;
    float width = 500.0f;
    bool open = false;
};

}  // namespace orlune
