#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "../fixtures/scoped_env.h"
#include "app/client_app.h"

namespace orlune {
namespace {

// The warnings logged while it lives.
class WarningCapture {
public:
    // Keeps the previous default logger so the destructor can put it back. The new logger is set
    // to trace so that it drops nothing; the sink does the filtering.
    WarningCapture() : previous_(spdlog::default_logger()) {
        auto logger = std::make_shared<spdlog::logger>("capture", sink_);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~WarningCapture() { spdlog::set_default_logger(previous_); }
    // Hands over the captured lines and leaves the list empty. Each call therefore returns only
    // the warnings logged since the call before it.
    std::vector<std::string> take() {
        std::lock_guard lock(sink_->lines_mutex);
        return std::exchange(sink_->lines, {});
    }

private:
    // base_sink locks its own mutex around sink_it_, but take() doesn't go through that lock. The
    // separate lines_mutex guards lines between the logging thread and the test.
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        std::mutex lines_mutex;
        std::vector<std::string> lines;
        void sink_it_(const spdlog::details::log_msg& msg) override {
            // spdlog orders its levels from trace up to critical, so this keeps warn, error and
            // critical.
            if (msg.level < spdlog::level::warn) return;
            std::lock_guard lock(lines_mutex);
            // Stores the raw payload without the logger's formatting. The tests can then compare
            // message text exactly.
            lines.emplace_back(msg.payload.begin(), msg.payload.end());
        }
        void flush_() override {}
    };
    std::shared_ptr<Sink> sink_ = std::make_shared<Sink>();
    std::shared_ptr<spdlog::logger> previous_;
};

TEST(StoredRecord, RoundTripsItsTwoFields) {
    const StoredRecord record{.news_total = 45, .map_floating = true};
    const std::string text = write_stored_record(record);
    EXPECT_EQ(text, R"({"news_total":45,"map_floating":true})");
    EXPECT_EQ(read_stored_record(text), record);
}

TEST(StoredRecord, UnreadableTextGivesNothing) {
    // Text that isn't JSON gives std::nullopt rather than an exception.
    EXPECT_EQ(read_stored_record("pas du json"), std::nullopt);
}

TEST(ServerUrl, TakesOnlyWsSchemesExactly) {
    struct Case {
        const char* value;
        const char* expected;
    };
    // A leading space, an uppercase scheme, another scheme or invalid bytes each send the call
    // back to the default.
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

TEST(ServerUrl, WarnsOfAnAddressItIgnores) {
    WarningCapture log;
    struct Case {
        const char* value;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"ws://127.0.0.1:4000/ws", {}},
        {"http://autre",
         {"ORLUNE_SERVEUR ignoré, ce n'est pas une adresse ws:// ou wss:// : « http://autre »"}},
#ifdef _WIN32
        // Windows holds no empty variable: setting one removes it.
        {"", {}},
#else
        {"", {"ORLUNE_SERVEUR ignoré, ce n'est pas une adresse ws:// ou wss:// : «  »"}},
#endif
        {"ws\xff://x",
         {"ORLUNE_SERVEUR ignoré, ce n'est pas une adresse ws:// ou wss:// : « ws\uFFFD://x »"}},
    };
    for (const auto& c : cases) {
        // Sets the variable just for this iteration's case.
        orlune_test::ScopedEnv env("ORLUNE_SERVEUR", c.value);
        server_url_from_env();
        // Because take() empties the list, each case sees only what this call logged. The invalid
        // byte shows up as U+FFFD in the message.
        EXPECT_EQ(log.take(), c.warnings) << c.value;
    }
    orlune_test::ScopedEnv unset("ORLUNE_SERVEUR", std::nullopt);
    server_url_from_env();
    // An unset variable gives the default silently.
    EXPECT_TRUE(log.take().empty());
}

}  // namespace
}  // namespace orlune
