#include <gtest/gtest.h>

#include <cstdlib>

#include "../fixtures/scoped_env.h"
#include "app/client_app.h"

namespace orlune {
namespace {

TEST(StoredRecord, RoundTripsItsTwoFields) {
    const StoredRecord record{45, true};
    const std::string text = write_stored_record(record);
    EXPECT_EQ(text, R"({"news_total":45,"map_floating":true})");
    EXPECT_EQ(read_stored_record(text), record);
}

TEST(StoredRecord, UnreadableTextGivesNothing) {
    EXPECT_EQ(read_stored_record("pas du json"), std::nullopt);
}

TEST(ServerUrl, TakesOnlyWsSchemesExactly) {
    struct Case {
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"ws://127.0.0.1:4000/ws", "ws://127.0.0.1:4000/ws"},
        {"wss://exemple.fr/ws", "wss://exemple.fr/ws"},
        {" ws://espace", ORLUNE_DEFAULT_SERVER},
        {"WS://majuscules", ORLUNE_DEFAULT_SERVER},
        {"http://autre", ORLUNE_DEFAULT_SERVER},
        {"\xff\xfews://", ORLUNE_DEFAULT_SERVER},
    };
    for (const auto& c : cases) {
        orlune_test::set_env("ORLUNE_SERVEUR", c.value);
        EXPECT_EQ(server_url_from_env(), c.expected) << c.value;
    }
    orlune_test::set_env("ORLUNE_SERVEUR", std::nullopt);
    EXPECT_EQ(server_url_from_env(), ORLUNE_DEFAULT_SERVER);
}

}  // namespace
}  // namespace orlune
