#include "linux_speech/screen_reader_status.h"

#include <gtest/gtest.h>

namespace orlune {
namespace {

TEST(ScreenReaderStatus, TheRegisteredListenersTellWhoFollowsTheWindow) {
    // The registry's listeners, and what they make of the screen reader.
    struct Case {
        RegisteredEvents events;
        ScreenReaderListening expected;
    };
    const Case cases[] = {
        {{}, {false, false}},
        // Orca 43: notifications yes, announcements no.
        {{{":1.4", "Object:StateChanged:Focused"}, {":1.4", "Object:StateChanged:Showing"}}, {true, true}},
        {{{":1.4", "object:statechanged:"}}, {true, true}},
        {{{":1.4", "Object::"}}, {true, false}},
        // A screen reader that presents announcements has the live region.
        {{{":1.4", "Object:StateChanged:Showing"}, {":1.7", "Object:Announcement:"}}, {true, false}},
        {{{":1.7", "Object:Announcement:"}, {":1.7", "Object:TextChanged:"}}, {true, false}},
        // Listeners of other events, or of other states, are no screen reader.
        {{{":1.9", "Object:StateChanged:Focused"}, {":1.9", "Window:Activate:"}, {":1.9", "Object:StateChanged:ShowingX"}},
         {false, false}},
        {{{":1.9", ""}}, {false, false}},
    };
    for (const Case& c : cases) {
        const ScreenReaderListening got = screen_reader_listening(c.events);
        std::string listed;
        for (const auto& [bus, event] : c.events) listed += event + " ";
        EXPECT_EQ(got, c.expected) << listed;
    }
}

}  // namespace
}  // namespace orlune
