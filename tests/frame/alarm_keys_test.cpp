// The alarm's spoken way out, "Échap puis Entrée", from every place the
// keyboard can be; and alarms that come together, all heard and reviewable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../speech/speech_fakes.h"
#include "app/book/book_layout.h"
#include "frame_harness.h"

namespace orlune {
namespace {

// A book command with two chapters, loaded only in the cases that need the book window open.
constexpr const char* kAlarmTestBook =
    R"(&CMD{"op":"book","title":"Chroniques","version":"2","chapters":[)"
    R"({"title":"I","content":"Au début"},{"title":"II","content":"Ensuite"}]})";

// Plain concatenation with no escaping, so titles and messages must hold no quote or backslash.
std::string alarm_cmd(const std::string& title, const std::string& message) {
    return R"(&CMD{"op":"alarm","title":")" + title + R"(","message":")" + message + R"("})";
}

// The second field is the pressed flag; every other flag stays false.
KeyEvent key_down(Key key) { return KeyEvent{key, true, false, false, false, false}; }
KeyEvent key_up(Key key) { return KeyEvent{key, false, false, false, false, false}; }

// Where the keyboard is, as the window reports it at the end of a frame.
struct KeyboardAt {
    const char* name;
    bool input_field = false;
    bool journal_text = false;
    bool book = false;
    bool book_text = false;
    bool buttons = false;
};

// book_focused is set both for the chapter list and for the book's text.
void mark_place(FrameInput& input, const KeyboardAt& p) {
    input.input_field_focused = p.input_field;
    input.journal_text_focused = p.journal_text;
    input.book_focused = p.book || p.book_text;
    input.book_text_focused = p.book_text;
    input.buttons_focused = p.buttons;
}

TEST(AlarmKeys, EscapeThenEnterStopsTheAlarmFromEveryPlaceAndClosesNothing) {
    struct Case {
        KeyboardAt place;
        bool narrow;
        bool journal_window;
        bool book;
        // Where the keyboard goes back to.
        bool to_input_line;
        bool to_journal;
        bool to_book_text;
    };
    // Only the command buttons case uses the narrow 600 width.
    const Case cases[] = {
        {{"input line", true}, false, false, true, true, false, false},
        {{"journal window", false, true}, false, true, false, false, true, false},
        {{"book's chapter list", false, false, true}, false, false, true, false, false, false},
        {{"book's text", false, false, true, true}, false, false, true, false, false, true},
        {{"command buttons", false, false, false, false, true}, true, false, false, true, false, false},
        {{"input line under an open book", true}, false, false, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place.name);
        Harness h;
        h.app.in_game = true;
        h.app.prompt = "PV 42";
        h.app.input = "nord";
        if (c.journal_window) h.app.journal_window_text = "Vous entrez.";
        if (c.book) {
            h.app.process_text(kAlarmTestBook, 0.0);
            // Clears any pending focus request and hand-off left by loading the book, so the frame
            // starts with the keyboard where the case puts it.
            h.app.book_focus_requested = false;
            h.app.book_handoff_at.reset();
        }
        h.app.process_text(alarm_cmd("Réveil", "Debout"), 1.0);
        const float width = c.narrow ? 600.0f : 1000.0f;

        FrameInput escape;
        escape.time = 2.0;
        escape.width = width;
        escape.height = 600;
        mark_place(escape, c.place);
        // Press and release come in one frame. Only the press is checked as consumed, and nothing
        // may close the journal or the book.
        escape.keys = {key_down(Key::Escape), key_up(Key::Escape)};
        const FramePlan first = h.app.update_before_panels(escape);
        EXPECT_TRUE(escape.keys[0].consumed);
        EXPECT_TRUE(first.alarm_escape);
        EXPECT_FALSE(first.buttons_escape);
        EXPECT_FALSE(first.focus_input);
        EXPECT_EQ(h.app.journal_window_text.has_value(), c.journal_window);
        EXPECT_EQ(book_window_shown(h.app.book), c.book);
        // Escape alone stops nothing; the alarm still rings.
        EXPECT_EQ(h.app.alarms.size(), 1u);

        // The window as it stands after that frame: the button has the
        // keyboard; the place it came from still says it had it.
        FrameInput enter;
        enter.time = 2.1;
        enter.width = width;
        enter.height = 600;
        mark_place(enter, c.place);
        // The stop button now reports the keyboard, while the old place's flag stays set, as the
        // window would still report it.
        enter.alarm_stop_focused = true;
        enter.keys = {key_down(Key::Enter)};
        const FramePlan second = h.app.update_before_panels(enter);
        EXPECT_TRUE(h.app.alarms.empty());
        EXPECT_EQ(h.take("alarm_stop").size(), 1u);
        // Enter stops the alarm and sends a single alarm_stop. It must not reach the toolkit or be
        // taken as the input line's Enter, so "nord" is neither sent nor cleared.
        EXPECT_FALSE(second.enter) << "the input line would send it";
        EXPECT_FALSE(enter.reaches_toolkit(0));
        EXPECT_EQ(h.app.input, "nord");
        EXPECT_EQ(h.app.journal_window_text.has_value(), c.journal_window);
        EXPECT_EQ(book_window_shown(h.app.book), c.book);
        // Focus goes back to where the keyboard was before Escape: the input line, the journal
        // text or the book.
        EXPECT_EQ(second.focus_input, c.to_input_line);
        EXPECT_EQ(h.app.journal_focus_back, c.to_journal);
        // When neither the input line nor the journal gets it back, the book must take the
        // keyboard, onto its text or its list as the case says.
        const bool to_book = !c.to_input_line && !c.to_journal;
        EXPECT_EQ(h.app.book_takes_keyboard(), to_book);
        if (to_book) {
            EXPECT_EQ(h.app.book_focus_text, c.to_book_text);
        }
    }
}

// Escape on the focused stop button only hands the keyboard back to the journal text it came from;
// the alarm keeps ringing and no stop is sent.
TEST(AlarmKeys, EscapeOnTheButtonGoesBackWhereTheKeyboardWas) {
    Harness h;
    h.app.in_game = true;
    h.app.prompt = "PV 42";
    h.app.journal_window_text = "Vous entrez.";
    h.app.process_text(alarm_cmd("Réveil", "Debout"), 1.0);
    FrameInput input;
    input.width = 1000;
    input.journal_text_focused = true;
    input.keys = {key_down(Key::Escape)};
    h.app.update_before_panels(input);
    // A fresh input for the second frame, in which only the stop button has focus.
    input = FrameInput{};
    input.width = 1000;
    input.alarm_stop_focused = true;
    input.keys = {key_down(Key::Escape)};
    const FramePlan plan = h.app.update_before_panels(input);
    EXPECT_TRUE(plan.alarm_escape);
    EXPECT_FALSE(plan.focus_input);
    EXPECT_TRUE(h.app.journal_focus_back);
    EXPECT_TRUE(h.app.journal_window_text.has_value());
    EXPECT_EQ(h.app.alarms.size(), 1u);
    EXPECT_TRUE(h.take("alarm_stop").empty());
}

TEST(AlarmSpeech, AlarmsThatComeTogetherAreAllHeardCuttingInOnceAndAllReviewable) {
    // The fake platform has one screen reader installed, whose said list records each spoken text;
    // make_native_speech picks it up.
    auto system = std::make_shared<testing::FakeSpeechPlatform>();
    system->jaws_installed = true;
    Platform platform;
    platform.speech = system;
    ClientApp app(std::move(platform));
    app.make_native_speech();
    const std::string hint = "\nÉchap puis Entrée pour l'arrêter.";
    // Three in one frame, then one alone: each frame's alarms are one text,
    // which cuts off what was being said; one alarm no longer cuts another.
    app.process_text(alarm_cmd("Alerte au beffroi", "Les cloches sonnent"), 5.0);
    app.process_text(alarm_cmd("Incendie au port", "Les quais brûlent"), 5.0);
    app.process_text(alarm_cmd("Marée haute", "L'eau monte"), 5.0);
    FramePlan plan;
    // The three alarms received at 5.0 are spoken as one text, lines joined by newlines, with the
    // hint added once at the end.
    app.update_after_panels(plan);
    app.process_text(alarm_cmd("Orage", "Des éclairs"), 6.0);
    app.update_after_panels(plan);
    // A third call with no new alarm adds nothing to what was said.
    app.update_after_panels(plan);
    EXPECT_THAT(system->jaws->said,
                ::testing::ElementsAre(
                    testing::Spoken{"Alerte au beffroi\nLes cloches sonnent\nIncendie au port\nLes quais brûlent\n"
                                    "Marée haute\nL'eau monte" + hint,
                                    true},
                    testing::Spoken{"Orage\nDes éclairs" + hint, true}));
    // The review list holds every title and message as its own line without the hint, and
    // review_pos is left at its end.
    EXPECT_THAT(app.review_lines,
                ::testing::ElementsAre("Alerte au beffroi", "Les cloches sonnent", "Incendie au port",
                                       "Les quais brûlent", "Marée haute", "L'eau monte", "Orage", "Des éclairs"));
    EXPECT_EQ(app.review_pos, app.review_lines.size());
}

}  // namespace
}  // namespace orlune
