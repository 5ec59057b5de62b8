#pragma once
// The news panel's paging and header texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages.h"

namespace orlune {

struct NewsPager {
    std::uint64_t total = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    // "11–20 sur 45"; absent when the page holds every article.
    std::optional<std::string> range;
    bool show_buttons = false;
    bool older_enabled = false;
    bool newer_enabled = false;
    bool latest_enabled = false;
    std::uint64_t older_offset = 0;
    std::uint64_t newer_offset = 0;
};

NewsPager news_pager(std::uint64_t offset, std::uint64_t count, std::uint64_t news_total);
// What is heard when a page asked for arrives: its range and its first
// title, "Articles 11 à 20 sur 45. Le port rouvre".
std::string news_page_spoken(const NewsPager& pager, const std::vector<proto::NewsArticle>& page);

// "2026-03-07" reads "07/03/2026"; any other date is kept as written.
std::string news_date_text(std::string_view date);
std::string news_header_text(const proto::NewsArticle& article);

}  // namespace orlune
