/*
 * Tests the journal search. line_matches folds case, accents, ligatures, ß and the typographic
 * apostrophe, and find_line steps to older or newer matches with wraparound. The whole key path is
 * also driven through ClientApp's frame update, hearing the results through a fake screen reader.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../speech/speech_fakes.h"
#include "app/client_app.h"
#include "app/journal/journal_find.h"
#include "app/model/frame_input.h"
#include "app/model/frame_plan.h"

namespace orlune {
namespace {

// The folded query is looked for anywhere in the folded line, so a query spanning several words
// matches. An empty query, a longer plural, or letters that are not together in the line do not
// match.
TEST(JournalFind, CaseAndAccentsDoNotCount) {
    struct Case {
        const char* line;
        const char* query;
        bool found;
    };
    const Case cases[] = {
        {"Vous prenez l'Épée rouillée.", "epee", true},
        {"Vous prenez l'épée rouillée.", "ÉPÉE", true},
        {"Une ŒUVRE d'art", "oeuvre", true},
        {"Le cœur de la forêt", "coeur de la foret", true},
        {"Il fait très froid à Noël", "tres froid a noel", true},
        {"Garçon, un café !", "GARCON", true},
        {"L’aube se lève", "l'aube", true},
        {"Straße", "strasse", true},
        {"Vous prenez l'épée.", "épées", false},
        {"Vous prenez l'épée.", "", false},
        {"Vous prenez l'épée.", "pee r", false},
    };
    for (const auto& c : cases) EXPECT_EQ(line_matches(c.line, c.query), c.found) << c.line << " / " << c.query;
}

TEST(JournalFind, OlderNewerAndRound) {
    const std::vector<std::string> lines{"épée 0", "bouclier 1", "Épée 2", "casque 3", "EPEE 4"};
    struct Case {
        const char* query;
        std::size_t from;
        bool older;
        std::optional<std::size_t> found;
    };
    const Case cases[] = {
        {"epee", 5, true, 4},   // from past the end: the newest match
        {"epee", 4, true, 2},
        {"epee", 2, true, 0},
        {"epee", 0, true, 4},   // round to the newest
        {"epee", 0, false, 2},
        {"epee", 4, false, 0},  // round to the oldest
        {"epee", 5, false, 0},
        {"casque", 3, true, 3},  // the only match is where the caret stands
        {"hache", 5, true, std::nullopt},
        {"", 5, true, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_line(lines, c.query, c.from, c.older), c.found)
            << c.query << " from " << c.from << (c.older ? " older" : " newer");
    }
}

// A pressed key, with only Ctrl and Shift settable.
KeyEvent key_down(Key key, bool ctrl = false, bool shift = false) { return KeyEvent{key, true, ctrl, false, shift, false}; }

// Ctrl+F, a word, then Enter, F3, Shift+F3 and Escape, as the frame reads them.
TEST(JournalFind, KeysInTheJournalWindow) {
    // JAWS is reported as installed, so speech lands in the fake's recorder, which heard() reads
    // and then clears.
    auto system = std::make_shared<testing::FakeSpeechPlatform>();
    system->jaws_installed = true;
    Platform platform;
    platform.speech = system;
    ClientApp app{platform};
    app.review_lines = {"Une Épée brille.", "Le garde dort.", "Vous prenez l'épée.", "Il pleut."};
    double now = 0.0;
    // Each call moves time on one second and runs one frame with these keys, find focus and caret
    // line. It returns the plan and the input, so the consumed flags can be checked.
    auto frame = [&](std::vector<KeyEvent> keys, bool find_focused = false, std::optional<std::size_t> caret = {}) {
        FrameInput input;
        input.time = now += 1.0;
        input.width = 800;
        input.height = 600;
        input.keys = std::move(keys);
        input.journal_find_focused = find_focused;
        input.journal_caret_line = caret;
        auto plan = app.update_before_panels(input);
        return std::make_pair(plan, input);
    };
    auto heard = [&] {
        std::vector<std::string> texts;
        for (const auto& s : system->jaws->said) texts.push_back(s.text);
        system->jaws->said.clear();
        return texts;
    };
    frame({key_down(Key::F6)});
    ASSERT_TRUE(app.journal_window_text);
    frame({key_down(Key::F, true)});
    ASSERT_TRUE(app.journal_find);
    app.journal_find->query = "epee";
    const auto entered = frame({key_down(Key::Enter)}, true, 4);  // the caret ends the text
    EXPECT_TRUE(entered.second.keys[0].consumed);  // the field keeps the keyboard
    frame({key_down(Key::F3)}, true, 2);
    frame({key_down(Key::F3, false, true)}, true, 0);
    EXPECT_THAT(heard(), ::testing::ElementsAre("Vous prenez l'épée.", "Une Épée brille.", "Vous prenez l'épée."));
    EXPECT_EQ(app.journal_find->found_line, 2u);
    app.journal_find->query = "hache";
    // With no match, the reader hears "Aucun résultat".
    frame({key_down(Key::F3)}, true, 2);
    EXPECT_THAT(heard(), ::testing::ElementsAre("Aucun résultat"));
    // Escape leaves the field for the text; the window stays open.
    auto escaped = frame({key_down(Key::Escape)}, true, 2);
    EXPECT_FALSE(app.journal_find);
    EXPECT_TRUE(app.journal_window_text);
    EXPECT_TRUE(escaped.first.focus_journal_text);
    // The second Escape, with the field gone, closes the window itself.
    frame({key_down(Key::Escape)});
    EXPECT_FALSE(app.journal_window_text);
}

}  // namespace
}  // namespace orlune
