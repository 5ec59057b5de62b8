// Paging the news: a page the player asked for is announced once it has
// arrived, since pressing the button alone says nothing of the new page.
// The welcome screen's speech step announces it.
#include <cstdint>
#include <utility>

#include "app/client_app.h"
#include "app/welcome/news_texts.h"

namespace orlune {

void ClientApp::ask_news_page(std::uint64_t offset) {
    send_request(proto::NewsRequest{offset});
    // Without a connection the request is dropped and no page will come.
    news_page_asked = connection.has_value();
}

void ClientApp::announce_news_page() {
    if (!std::exchange(news_page_arrived, false)) return;
    announcements.push_back(news_page_spoken(news_pager(news_offset, news.size(), news_total), news));
}

}  // namespace orlune
