/*
 * Tests for sound triggers: how a joker pattern becomes an RE2 expression, how compiled triggers
 * match lines for each pattern kind, which patterns are refused, and how SoundSettings::from_theme
 * keeps the valid triggers in their given order.
 */
#include <gtest/gtest.h>
#include <re2/re2.h>

#include "sound/sound_settings.h"

namespace orlune::sound {
namespace {

using proto::PatternKind;
using proto::TextTrigger;

// The cases show the rule: * becomes .*, ? becomes ., every other special character is escaped,
// the result is anchored at both ends, and (?i) is added. An empty joker therefore matches only an
// empty line.
TEST(JokerPattern, BecomesAnAnchoredCaseInsensitiveExpression) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"Vous entendez *", "(?i)^Vous entendez .*$"},
        {"a.b?", "(?i)^a\\.b.$"},
        {"(x)+[y]{2}|^$\\", "(?i)^\\(x\\)\\+\\[y\\]\\{2\\}\\|\\^\\$\\\\$"},
        {"Épée", "(?i)^Épée$"},
        {"", "(?i)^$"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(joker_to_regex(c.pattern), c.expected) << c.pattern;
    }
}

TEST(Trigger, MatchesLinesAsItsKindSays) {
    struct Case {
        PatternKind kind;
        const char* pattern;
        const char* line;
        bool matches;
    };
    // Jokers must match the whole line and ignore case, including for accented capitals. Regex
    // triggers may match anywhere and are case-sensitive unless they start with (?i).
    const Case cases[] = {
        {PatternKind::Joker, "Vous entendez *", "VOUS ENTENDEZ un bruit.", true},
        {PatternKind::Joker, "Vous entendez *", "Soudain, vous entendez un bruit.", false},
        {PatternKind::Joker, "a.b?", "A.BC", true},
        {PatternKind::Joker, "a.b?", "axbc", false},        // the dot is literal
        {PatternKind::Joker, "a.b?", "a.b", false},         // "?" is exactly one character
        {PatternKind::Joker, "a.b?", "a.bé", true},         // one character, two bytes
        {PatternKind::Joker, "L'ÉPÉE *", "l'épée tombe", true},
        {PatternKind::Joker, "l'épée *", "L'ÉPÉE TOMBE", true},
        {PatternKind::Joker, "Ça [1+1] (ok)", "ça [1+1] (OK)", true},
        {PatternKind::Joker, "*orage*", "Un orage éclate.", true},
        {PatternKind::Regex, "porte", "La porte grince.", true},
        {PatternKind::Regex, "porte", "Porte close.", false},
        {PatternKind::Regex, "(?i)porte", "PORTE close.", true},
        {PatternKind::Regex, "^Le vent", "Dehors, le vent", false},
        {PatternKind::Regex, "tonn?erre", "Le tonerre gronde", true},
        {PatternKind::Regex, "b.+?c", "abxcc", true},
    };
    for (const auto& c : cases) {
        const auto trigger = compile_trigger({c.pattern, c.kind, "son"});
        ASSERT_TRUE(trigger) << c.pattern;
        EXPECT_EQ(trigger_matches(*trigger, c.line), c.matches) << c.pattern << " / " << c.line;
    }
}

TEST(Trigger, RefusedPatternsGiveNoTrigger) {
    struct Case {
        PatternKind kind;
        std::string pattern;
        bool compiles;
    };
    // Refused patterns are syntax errors, features RE2 does not support, programs over the size
    // cap, and the Unknown kind. Jokers always compile, because every character is escaped and ?
    // becomes a single dot.
    const Case cases[] = {
        {PatternKind::Regex, "(porte", false},
        {PatternKind::Regex, "a{2,1}", false},
        {PatternKind::Regex, "(a)\\1", false},       // back-reference
        {PatternKind::Regex, "porte(?= close)", false},  // look-ahead
        {PatternKind::Regex, "(?<=la )porte", false},    // look-behind
        {PatternKind::Regex, "\\pL{200}", false},    // program about 2 MiB
        {PatternKind::Regex, "\\w{1000}", true},     // large but under the cap
        {PatternKind::Unknown, "porte", false},
        {PatternKind::Joker, "(porte", true},        // jokers escape everything
        {PatternKind::Joker, std::string(2000, '?'), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compile_trigger({c.pattern, c.kind, "son"}).has_value(), c.compiles)
            << c.pattern.substr(0, 40);
    }
}

TEST(Trigger, SizeCapIsWhatRefusesTheLargeProgram) {
    // About 1.4 MiB of program: it compiles with RE2's default budget, so
    // only the cap drops it.
    RE2::Options options;
    // Turned off so that RE2 does not log errors to the test output.
    options.set_log_errors(false);
    // RE2 accepts this pattern with its default memory budget, so compile_trigger's refusal can
    // only come from its own, smaller limit.
    EXPECT_TRUE(RE2("\\pL{150}", options).ok());
    EXPECT_FALSE(compile_trigger({"\\pL{150}", PatternKind::Regex, "son"}).has_value());
}

TEST(SoundSettings, FromThemeKeepsOrderAndDropsFailures) {
    proto::ThemeParams theme;
    theme.sounds = true;
    theme.sound_events = {{"combat", "epee1 epee2 epee3"}, {"orage", "tonnerre"}};
    // Five triggers go in. The broken regex and the Unknown kind are dropped, and the other three
    // keep their order.
    theme.sound_triggers = {
        {"*vent*", PatternKind::Joker, "vent"},
        {"(cassé", PatternKind::Regex, "casse"},
        {"porte", PatternKind::Unknown, "grince"},
        {"porte", PatternKind::Regex, "porte"},
        {"Un orage *", PatternKind::Joker, "tonnerre"},
    };
    const SoundSettings settings = SoundSettings::from_theme(theme);
    EXPECT_TRUE(settings.enabled);
    EXPECT_EQ(settings.events, theme.sound_events);
    ASSERT_EQ(settings.triggers.size(), 3u);
    EXPECT_EQ(settings.triggers[0].sound, "vent");
    EXPECT_EQ(settings.triggers[1].sound, "porte");
    EXPECT_EQ(settings.triggers[2].sound, "tonnerre");
    EXPECT_TRUE(trigger_matches(settings.triggers[1], "la porte"));
}

}  // namespace
}  // namespace orlune::sound
