/*
 * An animated block received while in game reaches JAWS once, as plain text, however many frames
 * it plays for. Its lines also go to the review list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/client_app.h"
#include "speech/native_speech.h"
#include "speech_fakes.h"

namespace orlune {
namespace {

using ::testing::ElementsAre;
using testing::FakeSpeechPlatform;
using testing::Spoken;

TEST(AnimSpeech, ABlockIsSpokenOnceAsPlainTextWhileItPlays) {
    auto system = std::make_shared<FakeSpeechPlatform>();
    // JAWS is the only back-end installed, so anything spoken shows up in jaws->said.
    system->jaws_installed = true;
    Platform platform;
    platform.speech = system;
    ClientApp app{std::move(platform)};
    app.in_game = true;
    app.make_native_speech();
    // The block's header and lines carry colour codes, and the second line starts with two spaces.
    // Cycles 0 makes it play forever.
    app.process_text(
        R"(&CMD{"op":"anim","id":"a1","header":"&CLR[#e8c170]Titre&ECL","zone":{"width":20,"border":true,"align":"center"},)"
        R"("lines":["&CLR[#7fb3ff]la cité&ECL","  des portails"],"animation":"wave","duration_ms":500,"cycles":0,)"
        R"("params":{"split":"halves","easing":"linear","stagger_ms":0,"fade_in":false}})",
        1.0);
    // A block that plays for ever goes through many frames.
    for (int i = 0; i < 120; ++i) {
        // One frame: the focus watch is told the window has focus, and then pending speech is
        // sent. A block spoken again on a later frame would add another entry.
        app.focus_watch->begin_frame(true);
        app.speak_pending();
    }
    // Colour codes are stripped, lines are joined with "\n", the leading spaces are kept, the
    // header is not spoken, and the text does not interrupt.
    EXPECT_THAT(system->jaws->said, ElementsAre(Spoken{"la cité\n  des portails", false}));
    // Review lines are trimmed, unlike the spoken text.
    EXPECT_THAT(app.review_lines, ElementsAre("la cité", "des portails"));
}

}  // namespace
}  // namespace orlune
