// Alt+1 … Alt+0: the newest review lines read, and copied on a second press.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/client_app.h"
#include "app/journal/quick_recall_step.h"
#include "app/model/frame_input.h"
#include "app/model/frame_plan.h"
#include "app/shell/window_shell.h"
#include "speech/native_speech.h"
#include "../frame/frame_harness.h"
#include "speech_fakes.h"

namespace orlune {
namespace {

using ::testing::ElementsAre;
using testing::FakeSpeechPlatform;
using testing::Spoken;

TEST(QuickRecall, DoublePress) {
    // Newest last: slot 1 is "quatre" and slot 3 is "deux", while slots 5 and 10 lie beyond these
    // four lines.
    const std::vector<std::string> lines{"un", "deux", "trois", "quatre"};
    struct Press {
        int slot;
        double time;
        const char* spoken;  // nullptr: nothing
        const char* copied;  // nullptr: nothing
    };
    struct Case {
        const char* what;
        std::vector<Press> presses;
    };
    // A second press of the same slot at 0.5 s copies, but at 0.51 s it reads again, so the window
    // ends at half a second inclusive. After a copy, a third press reads again.
    const Case cases[] = {
        {"one press reads", {{1, 0.0, "quatre", nullptr}}},
        {"Alt+3 twice copies the third newest",
         {{3, 0.0, "deux", nullptr}, {3, 0.5, "Copié", "deux"}}},
        {"too slow: read again", {{3, 0.0, "deux", nullptr}, {3, 0.51, "deux", nullptr}}},
        {"another key in between", {{3, 0.0, "deux", nullptr}, {2, 0.1, "trois", nullptr}, {3, 0.2, "deux", nullptr}}},
        {"a third press reads again", {{1, 0.0, "quatre", nullptr}, {1, 0.1, "Copié", "quatre"}, {1, 0.2, "quatre", nullptr}}},
        {"beyond the list: nothing", {{5, 0.0, nullptr, nullptr}, {5, 0.1, nullptr, nullptr}}},
        {"Alt+0 is the tenth", {{10, 0.0, nullptr, nullptr}}},
    };
    for (const auto& c : cases) {
        // A fresh QuickRecall per case, so one case's last press cannot turn the next case's first
        // press into a copy.
        QuickRecall last;
        for (const auto& p : c.presses) {
            const auto action = recall_line(last, lines, p.slot, p.time);
            // An action exists exactly when something is to be said, and in these cases each copy
            // is announced as "Copié".
            ASSERT_EQ(action.has_value(), p.spoken != nullptr) << c.what << " at " << p.time;
            if (!action) continue;
            EXPECT_EQ(action->spoken, p.spoken) << c.what << " at " << p.time;
            EXPECT_EQ(action->copied, p.copied ? std::optional<std::string>(p.copied) : std::nullopt)
                << c.what << " at " << p.time;
        }
    }
}

// Records every clipboard write; the other shell hooks do nothing.
struct ClipboardShell : WindowShell {
    std::vector<std::string> copied;
    void request_repaint() override {}
    void request_repaint_after(double) override {}
    void set_title(const std::string&) override {}
    void apply_visuals(Color, Color) override {}
    void set_clipboard(const std::string& text) override { copied.push_back(text); }
};

// Same flags as the AltGr event below, except that its third flag, Ctrl there, is off.
KeyEvent alt(Key key) { return KeyEvent{key, true, false, true, false, false}; }

TEST(QuickRecall, FrameKeysLeaveTheCursorAndTheLineCopiedIsTheOneHeard) {
    auto system = std::make_shared<FakeSpeechPlatform>();
    system->jaws_installed = true;
    auto shell = std::make_shared<ClipboardShell>();
    Platform platform;
    platform.speech = system;
    platform.shell = shell;
    ClientApp app{platform};
    // Twelve lines, "ligne 1" to "ligne 12", with the review cursor left on an inner line to show
    // that recall does not move it.
    for (int i = 1; i <= 12; ++i) app.review_lines.push_back("ligne " + std::to_string(i));
    app.review_pos = 4;
    auto frame = [&](double time, std::vector<KeyEvent> keys) {
        FrameInput input;
        input.time = time;
        input.width = 800;
        input.height = 600;
        input.keys = std::move(keys);
        app.update_before_panels(input);
        return input;
    };
    // Alt+3 on twelve lines reads the third newest, 12 - 3 + 1 = "ligne 10", and the key is
    // consumed.
    const auto first = frame(1.0, {alt(Key::Digit3)});
    EXPECT_TRUE(first.keys[0].consumed);
    app.review_lines.push_back("ligne 13");  // a new line between the presses
    // This press, 0.3 s later, copies "ligne 10", the line heard, even though the third newest is
    // now "ligne 11".
    frame(1.3, {alt(Key::Digit3)});
    // Alt+0 is slot ten: with thirteen lines that is 13 - 10 + 1 = "ligne 4". It is read, because
    // it is another key.
    frame(2.0, {alt(Key::Digit0)});
    EXPECT_THAT(system->jaws->said, ElementsAre(Spoken{"ligne 10", true}, Spoken{"Copié", true}, Spoken{"ligne 4", true}));
    EXPECT_THAT(shell->copied, ElementsAre("ligne 10"));
    EXPECT_EQ(app.review_pos, 4u);
    // With Ctrl (AltGr on a French keyboard) the key types its character.
    const auto altgr = frame(3.0, {KeyEvent{Key::Digit0, true, true, true, false, false}});
    EXPECT_FALSE(altgr.keys[0].consumed);
}

}  // namespace
}  // namespace orlune

namespace orlune {
namespace {

// Ctrl+F1 must be answered locally: the app is online with a recording sender, and nothing it
// sends may mention keyboard_help.
TEST(KeyHelp, CtrlF1ReadsTheClientsKeysAndAsksTheServerNothing) {
    auto system = std::make_shared<FakeSpeechPlatform>();
    system->jaws_installed = true;
    auto sender = std::make_shared<RecordingSender>();
    Platform platform;
    platform.speech = system;
    ClientApp app{platform};
    app.screen_reader = true;
    app.conn_state = ConnState::Online;
    app.connect_started = true;
    app.connection = session::WsConnection{sender, std::make_shared<NoEvents>()};
    FrameInput input;
    input.width = 800;
    input.height = 600;
    input.keys = {KeyEvent{Key::F1, true, true, false, false, false}};
    app.update_before_panels(input);
    EXPECT_TRUE(input.keys[0].consumed);
    // All the key help is one utterance, checked below for each key it must name.
    ASSERT_EQ(system->jaws->said.size(), 1u);
    const std::string& said = system->jaws->said[0].text;
    for (const char* keys : {"Alt+Flèche haut", "Alt+1 à Alt+9, Alt+0", "F6", "Ctrl+F, dans le journal", "F7",
                             "F2", "Ctrl seul", "Ctrl+F1"}) {
        EXPECT_NE(said.find(keys), std::string::npos) << keys;
    }
    for (const auto& text : sender->sent) EXPECT_EQ(text.find("keyboard_help"), std::string::npos) << text;
}

}  // namespace
}  // namespace orlune
