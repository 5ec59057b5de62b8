/*
 * Builds the text for the news pager and its articles: which page buttons work and the range
 * shown, the sentence spoken when a page arrives, and an article's header with its date and
 * versions.
 */
#include "app/welcome/news_texts.h"

#include <algorithm>

#include "common/text.h"

namespace orlune {

NewsPager news_pager(std::uint64_t offset, std::uint64_t count, std::uint64_t news_total) {
    NewsPager pager;
    // total never falls below the page shown, so a news_total that is missing or too small still
    // gives a consistent range.
    pager.total = std::max(news_total, count);
    pager.start = offset;
    pager.end = offset + count;
    // With offset 10 and 10 shown of 35, the range reads 11–20 sur 35. Older is enabled with
    // offset 20, and newer and latest are enabled too.
    if (pager.total > count) {
        pager.range = std::to_string(pager.start + 1) + "–" + std::to_string(pager.end) + " sur " +
                      std::to_string(pager.total);
        pager.show_buttons = true;
    }
    pager.older_enabled = pager.end < pager.total;
    pager.newer_enabled = pager.start > 0;
    pager.latest_enabled = pager.start > 0;
    pager.older_offset = pager.end;
    pager.newer_offset = pager.start > 0 ? pager.start - 1 : 0;
    return pager;
}

std::string news_page_spoken(const NewsPager& pager, const std::vector<proto::NewsArticle>& page) {
    if (page.empty()) return "Aucun article.";
    const std::string total = " sur " + std::to_string(pager.total) + ".";
    std::string text = page.size() == 1
                           ? "Article " + std::to_string(pager.start + 1) + total
                           : "Articles " + std::to_string(pager.start + 1) + " à " + std::to_string(pager.end) + total;
    const std::string_view title = trim(page.front().title);
    if (!title.empty()) text.append(" ").append(title);
    return text;
}

std::string news_date_text(std::string_view date) {
    // Anything other than four digits, a dash, two digits, a dash and two digits is returned
    // unchanged; a match is reordered to day/month/year.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::string(date);
    for (std::size_t i = 0; i < date.size(); ++i) {
        if (i == 4 || i == 7) continue;
        if (date[i] < '0' || date[i] > '9') return std::string(date);
    }
    std::string out;
    out.append(date.substr(8, 2)).append("/").append(date.substr(5, 2)).append("/").append(date.substr(0, 4));
    return out;
}

std::string news_header_text(const proto::NewsArticle& article) {
    std::string header = news_date_text(article.date);
    if (article.server_version) header += " — serveur " + *article.server_version;
    if (article.client_version) header += " — client " + *article.client_version;
    return header;
}

}  // namespace orlune
