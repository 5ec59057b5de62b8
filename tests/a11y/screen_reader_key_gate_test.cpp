#include "app/a11y/screen_reader_key_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlune {
namespace {

// One window event as the loop sees it: 'T'/'P' a raw key the screen reader
// took or let pass, then 'd'/'u' key down/up, 'x' typed text, 'o' anything
// else. The result lists what reached the client.
std::string through_gate(const std::string& events) {
    ScreenReaderKeyGate gate;
    std::string reached;
    for (char c : events) {
        switch (c) {
        case 'T': gate.screen_reader_answered(true); break;
        case 'P': gate.screen_reader_answered(false); break;
        case 'd': if (gate.passes(WindowEventKind::KeyPress)) reached += c; break;
        case 'u': if (gate.passes(WindowEventKind::KeyRelease)) reached += c; break;
        case 'x': if (gate.passes(WindowEventKind::Text)) reached += c; break;
        case 'o': if (gate.passes(WindowEventKind::Other)) reached += c; break;
        }
    }
    return reached;
}

TEST(ScreenReaderKeyGate, TakenKeysAndTheirTextNeverReachTheClient) {
    struct Case {
        const char* events;
        const char* reached;
    };
    const std::vector<Case> cases = {
        {"PdxPu", "dxu"},          // an ordinary typed key
        {"TdxTu", ""},             // the screen reader's own key (keypad +)
        {"TdxoxPdxPu", "odxu"},    // its text is dropped up to the next key only
        {"TdPu", "u"},             // a release it let pass still arrives
        {"dxu", "dxu"},            // without a screen reader nothing changes
        {"TdxPdxu", "dxu"},        // an answer serves one key only
    };
    for (const auto& c : cases) EXPECT_EQ(through_gate(c.events), c.reached) << c.events;
}

}  // namespace
}  // namespace orlune
