/*
 * Checks the welcome screen's texts against ClientApp state: the status line and its tone for each
 * connection state, the refusal notice overriding them, what mirror_welcome announces and keeps
 * queued, and the news pager's range, buttons and spoken page. Each case sets the app's public
 * fields directly and then calls the text function.
 */
#include <gtest/gtest.h>

#include "app/client_app.h"
#include "app/welcome/news_texts.h"
#include "app/welcome/welcome_texts.h"

namespace orlune {
namespace {

TEST(WelcomeStatus, LinesByState) {
    struct Case {
        ConnState state;
        std::optional<double> retry_at;
        const char* text;
        StatusTone tone;
    };
    // Retry delays count from this fixed now and are rounded up: 100.2 shows 1 second and 107.5
    // shows 8. A retry time in the past or no retry time at all drops the countdown.
    const double now = 100.0;
    const Case cases[] = {
        {ConnState::Connecting, std::nullopt, "◌ Connexion au serveur…", StatusTone::Connecting},
        {ConnState::Online, std::nullopt, "● Serveur en ligne", StatusTone::Online},
        {ConnState::Offline, 100.2, "✖ Serveur hors ligne — nouvelle tentative dans 1 seconde", StatusTone::Error},
        {ConnState::Offline, 107.5, "✖ Serveur hors ligne — nouvelle tentative dans 8 secondes", StatusTone::Error},
        {ConnState::Offline, 102.0, "✖ Serveur hors ligne — nouvelle tentative dans 2 secondes", StatusTone::Error},
        {ConnState::Offline, 99.0, "✖ Serveur hors ligne — nouvelle tentative…", StatusTone::Error},
        {ConnState::Offline, std::nullopt, "✖ Serveur hors ligne — nouvelle tentative…", StatusTone::Error},
    };
    for (const auto& c : cases) {
        // A fresh app per case, so each starts from the constructor's defaults.
        ClientApp app(Platform{});
        app.conn_state = c.state;
        app.retry_at = c.retry_at;
        auto line = welcome_status_line(app, now);
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.tone, c.tone);
    }
}

TEST(WelcomeStatus, RefusalWinsInEveryState) {
    for (auto state : {ConnState::Connecting, ConnState::Online, ConnState::Offline}) {
        ClientApp app(Platform{});
        app.conn_state = state;
        // With a notice set, the line is the same in all three states, and the spoken status is
        // the notice text itself.
        app.refused_notice = "Mettez le client à jour.";
        EXPECT_EQ(welcome_status_line(app, 0).text, "✖ Ce client est trop ancien pour le serveur");
        EXPECT_EQ(welcome_spoken_status(state, app.refused_notice), "Mettez le client à jour.");
    }
    EXPECT_EQ(welcome_button_text(ConnState::Online), "  Entrer dans Orlune  ");
    EXPECT_EQ(welcome_button_text(ConnState::Offline), "  Réessayer maintenant  ");
}

TEST(MirrorWelcome, GreetsOnceAndNeverAnnouncesConnecting) {
    ClientApp app(Platform{});
    // A default app starts Connecting, and that state is never announced.
    app.mirror_welcome();
    EXPECT_FALSE(app.status_announcement);  // Connecting

    app.conn_state = ConnState::Online;
    app.mirror_welcome();
    EXPECT_EQ(app.status_announcement,
              "Bienvenue dans Orlune. Serveur en ligne. Appuyez sur Entrée pour entrer dans Orlune.");
    // Calling again in the same state must announce nothing, so the greeting comes only with the
    // first Online.
    app.status_announcement.reset();
    app.mirror_welcome();
    EXPECT_FALSE(app.status_announcement);  // nothing new

    app.conn_state = ConnState::Offline;
    app.mirror_welcome();
    EXPECT_EQ(app.status_announcement,
              "Serveur hors ligne : le jeu est injoignable. Une nouvelle tentative se fera"
              "              d'elle-même ; appuyez sur Entrée pour réessayer tout de suite.");
}

TEST(MirrorWelcome, KeepsOnlyTheNewestGameText) {
    ClientApp app(Platform{});
    // Whatever each entry's flag, only the last text survives.
    app.speech_queue = {{false, "un"}, {true, "deux"}, {false, "trois"}};
    app.mirror_welcome();
    ASSERT_EQ(app.speech_queue.size(), 1u);
    EXPECT_EQ(app.speech_queue[0].text, "trois");
}

TEST(NewsPager, RangeAndButtons) {
    // Arguments are offset, page size and total; on the first page, older goes to offset 10, and
    // the newer and latest buttons are off.
    auto first = news_pager(0, 10, 45);
    EXPECT_EQ(first.range, "1–10 sur 45");
    EXPECT_TRUE(first.show_buttons);
    EXPECT_TRUE(first.older_enabled);
    EXPECT_EQ(first.older_offset, 10u);
    EXPECT_FALSE(first.newer_enabled);
    EXPECT_FALSE(first.latest_enabled);

    auto second = news_pager(10, 10, 45);
    EXPECT_EQ(second.range, "11–20 sur 45");
    EXPECT_TRUE(second.newer_enabled);
    EXPECT_EQ(second.newer_offset, 9u);  // one article newer, not one page

    // Offset 40 plus 5 shown reaches the total of 45, so nothing is older.
    auto last = news_pager(40, 5, 45);
    EXPECT_FALSE(last.older_enabled);

    auto all = news_pager(0, 12, 3);  // total below the page: the page is everything
    // The reported total is raised to the page size, 12 rather than 3.
    EXPECT_EQ(all.total, 12u);
    EXPECT_FALSE(all.range);
    EXPECT_FALSE(all.show_buttons);
}

TEST(NewsTexts, APageIsSpokenAsItsRangeAndFirstTitle) {
    const auto article = [](const char* title) { return proto::NewsArticle{"2026-03-07", title, "…", {}, {}}; };
    struct Case {
        std::uint64_t offset, total;
        std::vector<proto::NewsArticle> page;
        const char* spoken;
    };
    // The spoken title is trimmed, an empty first title leaves only the range, a single article
    // takes the singular, and an offset past the total gives no article.
    const Case cases[] = {
        {10, 45, {article("  Tempête au large "), article("Deux")}, "Articles 11 à 12 sur 45. Tempête au large"},
        {44, 45, {article("Le dernier")}, "Article 45 sur 45. Le dernier"},
        {0, 2, {article(""), article("Deux")}, "Articles 1 à 2 sur 2."},
        {0, 3, {article("Seul"), article("Deux"), article("Trois"), article("Quatre")},
         "Articles 1 à 4 sur 4. Seul"},  // fewer counted than sent: the page is all
        {50, 45, {}, "Aucun article."},
    };
    for (const auto& c : cases) {
        // The page size passed is the number of articles actually sent.
        EXPECT_EQ(news_page_spoken(news_pager(c.offset, c.page.size(), c.total), c.page), c.spoken) << c.spoken;
    }
}

TEST(NewsTexts, DatesAndVersions) {
    EXPECT_EQ(news_date_text("2026-03-07"), "07/03/2026");
    // Only digits in the exact year-month-day shape are rewritten; anything else, including empty
    // or unpadded input, comes back unchanged.
    for (const char* kept : {"2026-3-7", "07/03/2026", "2026-03-07x", "20a6-03-07", "", "2026-03-0-"}) {
        EXPECT_EQ(news_date_text(kept), kept);
    }
    proto::NewsArticle article{"2026-03-07", "T", "B", "1.2", "0.16"};
    EXPECT_EQ(news_header_text(article), "07/03/2026 — serveur 1.2 — client 0.16");
    // Without a server version, that part and its separator are dropped.
    article.server_version.reset();
    EXPECT_EQ(news_header_text(article), "07/03/2026 — client 0.16");
}

}  // namespace
}  // namespace orlune
