/*
 * Checks log_excerpt, which cuts a text to a byte limit at a character boundary and appends how
 * many bytes were left out. Also checks that the speech trace functions log through it, so a
 * megabyte of text yields a short line.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "common/log.h"
#include "common/text_excerpt.h"
#include "speech/speech_trace.h"

namespace orlune {
namespace {

using ::testing::HasSubstr;

TEST(LogExcerpt, LongTextIsCutBetweenCharactersAndSaysHowMuchWasLeftOut) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string logged;
    };
    // "été" is five bytes: with a limit of 2 only the first é fits and 3 are cut; with 1 nothing
    // fits and all 5 are reported.
    const Case cases[] = {
        {"court", 10, "court"},
        {"dix octets", 10, "dix octets"},
        {"onze octets", 10, "onze octet[… 1 octets coupés]"},
        {"été", 2, "é[… 3 octets coupés]"},  // the second é is not split
        {"été", 1, "[… 5 octets coupés]"},
    };
    for (const auto& c : cases) EXPECT_EQ(log_excerpt(c.text, c.limit), c.logged) << c.text;
}

TEST(LogExcerpt, SpeechTraceQuotesOnlyTheStartOfAText) {
    std::ostringstream out;
    // The default logger is swapped for one writing into out at debug level, and put back right
    // after the two calls.
    auto previous = spdlog::default_logger();
    auto logger = std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(out));
    logger->set_level(spdlog::level::debug);
    spdlog::set_default_logger(logger);
    trace_speech("nvda", false, std::string(1 << 20, 'a'));
    trace_speech_dropped(std::string(1 << 20, 'b'), "raison");
    spdlog::set_default_logger(previous);
    // 2048 bytes bounds both logged lines together, against two inputs of 1 MiB each.
    EXPECT_LT(out.str().size(), 2048u);
    EXPECT_THAT(out.str(), HasSubstr("octets coupés"));
}

}  // namespace
}  // namespace orlune
