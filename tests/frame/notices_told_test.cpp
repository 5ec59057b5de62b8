// What a screen reader that presents the window's notices is told by a frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../speech/speech_fakes.h"
#include "app/client_app.h"
#include "frame_harness.h"
#include "speech/native_speech.h"

namespace orlune {
namespace {

// Counts the notices native speech currently holds whose text is exactly this.
int told(const ClientApp& app, const std::string& text) {
    int count = 0;
    for (const ScreenReaderNotice& notice : app.native_speech->notices()) count += notice.text == text;
    return count;
}

// A frame passes a pending announcement to the screen reader as a notice once and keeps it out of
// the live texts. The following frame no longer lists it.
TEST(ScreenReaderNotices, AFrameTellsWhatItSpokeOnceAndTheNextFrameNothingAgain) {
    Harness h;
    auto system = std::make_shared<testing::FakeSpeechPlatform>();
    // The fake platform reports a screen reader route, so native speech presents notices.
    system->screen_reader_route = true;
    h.app.platform.speech = system;
    h.app.screen_reader = true;
    // A first full frame, before and after panels, settles the start state before the announcement
    // is queued.
    auto plan = h.frame(800);
    h.app.update_after_panels(plan);

    h.app.announcements.push_back("Aucune suggestion.");
    plan = h.frame(800);
    h.app.update_after_panels(plan);
    EXPECT_EQ(told(h.app, "Aucune suggestion."), 1);
    EXPECT_THAT(h.app.native_speech->live_texts(), ::testing::Each(::testing::Not(::testing::HasSubstr("Aucune"))));

    // A frame with nothing new leaves no notice of that text, so notices() holds only what the
    // latest frame told.
    plan = h.frame(800);
    h.app.update_after_panels(plan);
    EXPECT_EQ(told(h.app, "Aucune suggestion."), 0);
}

}  // namespace
}  // namespace orlune
