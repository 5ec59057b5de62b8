// What a blind player hears as a connection ends or a retry is asked for:
// whole frames, without a window, against a recording connection and a
// recording screen reader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "../speech/speech_fakes.h"
#include "app/model/frame_input.h"
#include "app/model/frame_plan.h"
#include "stand_ins.h"

namespace orlune::testing {
namespace {

using ::testing::ElementsAre;
using Kind = session::WsEvent::Kind;

const std::string kOnline = "Serveur en ligne. Appuyez sur Entrée pour entrer dans Orlune.";
const std::string kOffline =
    "Serveur hors ligne : le jeu est injoignable. Une nouvelle tentative se fera"
    "              d'elle-même ; appuyez sur Entrée pour réessayer tout de suite.";
const std::string kGreeting = "Bienvenue dans Orlune. ";

// A player with JAWS running, so every text spoken is recorded in order.
struct Player {
    std::shared_ptr<FakeWsClient> ws = std::make_shared<FakeWsClient>();
    std::shared_ptr<FakeSpeechPlatform> speech = std::make_shared<FakeSpeechPlatform>();
    std::unique_ptr<ClientApp> app;

    Player() {
        speech->jaws_installed = true;
        Platform p;
        p.ws = ws;
        p.speech = speech;
        p.local_sound_names = [] { return std::vector<std::string>{}; };
        p.utc_offset_seconds = [] { return 0L; };
        app = std::make_unique<ClientApp>(std::move(p));
        app->server_url = "ws://127.0.0.1:1/ws";
    }

    // One whole frame, the panels left out.
    void frame(double now) {
        FrameInput input;
        input.time = now;
        input.width = 800;
        input.height = 600;
        FramePlan plan = app->update_before_panels(input);
        app->update_after_panels(plan);
    }

    // Every 0.1 s from `from` to `to`, both included.
    void frames(double from, double to) {
        for (double t = from; t <= to + 1e-9; t += 0.1) frame(t);
    }

    std::vector<std::string> heard() const {
        std::vector<std::string> texts;
        for (const auto& s : speech->jaws->said) texts.push_back(s.text);
        return texts;
    }
};

// Online at t = 0, the welcome state heard, then in the game.
void play(Player& player) {
    player.frame(0.0);
    player.ws->deliver(Kind::Opened);
    player.frame(0.1);
    player.app->in_game = true;
    player.frame(0.2);
    player.speech->jaws->said.clear();
}

TEST(SpokenOutcome, TextsSentWithTheCloseAreHeardBeforeTheWelcomeState) {
    struct Case {
        const char* name;
        double lost_at;            // seconds after the connection opened
        Kind loss;
        bool next_attempt_opens;
        std::size_t attempts_at_once;  // connections opened by the frame of the loss
        std::string status_heard;
    };
    const Case cases[] = {
        // `quitter`: the farewell and a normal close in one frame.
        {"farewell, server up", 30.0, Kind::Closed, true, 2, kGreeting + kOnline},
        {"farewell, server gone", 30.0, Kind::Closed, false, 2, kGreeting + kOffline},
        {"connection reset", 30.0, Kind::Error, true, 2, kGreeting + kOnline},
        // Dropped right after opening: the server is not serving, an attempt failed.
        {"dropped at once", 1.0, Kind::Closed, true, 1, kGreeting + kOffline},
    };
    for (const auto& c : cases) {
        Player player;
        play(player);
        player.ws->deliver(Kind::Text, "Le vent tombe.");
        player.ws->deliver(Kind::Text, "&CLR[#3fd0a0]À bientôt, Alice !&ECL");
        player.ws->deliver(c.loss, "connexion perdue");
        player.frame(c.lost_at);
        EXPECT_EQ(player.ws->urls.size(), c.attempts_at_once) << c.name;
        if (c.attempts_at_once == 2) {
            // Nothing is said of the server before the attempt ends.
            EXPECT_EQ(player.app->conn_state, ConnState::Connecting) << c.name;
            player.ws->deliver(c.next_attempt_opens ? Kind::Opened : Kind::Error, "refusé");
        }
        player.frames(c.lost_at + 0.1, c.lost_at + 1.0);
        EXPECT_THAT(player.heard(), ElementsAre("Le vent tombe.", "À bientôt, Alice !", c.status_heard)) << c.name;
        const auto& review = player.app->review_lines;
        ASSERT_GE(review.size(), 2u) << c.name;
        EXPECT_THAT(std::vector<std::string>(review.end() - 2, review.end()),
                    ElementsAre("Le vent tombe.", "À bientôt, Alice !"))
            << c.name;
    }
}

TEST(SpokenOutcome, AServerThatDropsEveryConnectionAtOnceIsNotHammered) {
    Player player;
    for (int tick = 0; tick <= 400; ++tick) {
        if (player.app->conn_state == ConnState::Connecting && player.app->connection) {
            player.ws->deliver(Kind::Opened);
            player.ws->deliver(Kind::Text, "Plus de place.");
            player.ws->deliver(Kind::Closed);
        }
        player.frame(tick / 10.0);
    }
    // 40 s: each drop counts as a failed attempt, so one attempt every two
    // seconds at most, not one a frame.
    EXPECT_GE(player.ws->urls.size(), 10u);
    EXPECT_LE(player.ws->urls.size(), 21u);
    EXPECT_THAT(player.heard(), ElementsAre(kGreeting + kOffline));
}

TEST(SpokenOutcome, ARetryThePlayerAsksForIsAnsweredOnce) {
    struct Case {
        const char* name;
        bool pressed;
        bool open_fails;
        std::optional<Kind> then;  // what the asked connection delivers
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"open refused", true, true, std::nullopt, {kOffline}},
        {"socket error", true, false, Kind::Error, {kOffline}},
        {"no answer", true, false, std::nullopt, {kOffline}},
        {"opened", true, false, Kind::Opened, {kOnline}},
        // Automatic retries, failing all along, stay silent.
        {"not asked", false, true, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        Player player;
        player.ws->fail_with = "refusé";
        player.frames(0.0, 1.0);
        ASSERT_THAT(player.heard(), ElementsAre(kGreeting + kOffline)) << c.name;
        player.speech->jaws->said.clear();
        if (!c.open_fails) player.ws->fail_with.reset();
        if (c.pressed) player.app->welcome_activate(1.05);
        if (c.then) player.ws->deliver(*c.then, "connexion refusée");
        // Long enough for the attempt to time out and for automatic retries
        // to follow it.
        player.frames(1.1, 20.0);
        EXPECT_EQ(player.heard(), c.heard) << c.name;
    }
}

}  // namespace
}  // namespace orlune::testing
