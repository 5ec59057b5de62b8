/*
 * These tests cover the queue that a Speech Dispatcher sender reads with next(). Commands come out
 * in order. cancel drops the Say commands not yet taken but keeps rate and voice settings, and
 * repeated cancels collapse into one. close wakes a blocked next(), which then returns nullopt.
 */
#include "linux_speech/speechd_command_queue.h"

#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orlune {
namespace {

using Kind = SpeechdCommand::Kind;

// Pushing a "fin" marker and reading up to it keeps next() from blocking on an empty queue. It
// relies on no earlier command being Say "fin".
std::vector<SpeechdCommand> drain(SpeechdCommandQueue& queue) {
    queue.say("fin");
    std::vector<SpeechdCommand> out;
    while (auto c = queue.next()) {
        if (c->kind == Kind::Say && c->text == "fin") break;
        out.push_back(*c);
    }
    return out;
}

TEST(SpeechdCommandQueue, CancelDropsUnsentLinesButKeepsSettings) {
    SpeechdCommandQueue queue;
    queue.set_rate(40);
    queue.say("un");
    queue.set_voice("French (France)");
    queue.say("deux");
    // The second cancel adds nothing: the expected list holds one Cancel.
    queue.cancel();
    queue.cancel();
    queue.say("trois");
    EXPECT_THAT(drain(queue),
                ::testing::ElementsAre(SpeechdCommand{Kind::SetRate, "", 40},
                                       SpeechdCommand{Kind::SetVoice, "French (France)", 0},
                                       SpeechdCommand{Kind::Cancel, "", 0},
                                       SpeechdCommand{Kind::Say, "trois", 0}));
}

TEST(SpeechdCommandQueue, CloseWakesAWaitingSender) {
    SpeechdCommandQueue queue;
    // got starts non-empty, so nullopt afterwards shows that next() really returned because of
    // close.
    std::optional<SpeechdCommand> got = SpeechdCommand{};
    std::thread sender([&] { got = queue.next(); });
    queue.close();
    sender.join();
    EXPECT_EQ(got, std::nullopt);
}

}  // namespace
}  // namespace orlune
