// The platform-neutral rules behind the back-ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "speech/braille_text.h"
#include "speech/ctrl_rule.h"
#include "speech/spoken_lines.h"
#include "speech/ssml.h"
#include "speech/voice_choice.h"
#include "speech/voice_language.h"
#include "speech/voice_rate.h"

namespace orlune {
namespace {

// The cases show that &, < and > are escaped while quotes and apostrophes are kept. An already
// escaped entity is escaped again. \r\n counts as a single line break and each break becomes a
// medium break, blank lines included. A trailing newline adds nothing.
TEST(SpeechText, SsmlDocuments) {
    const std::pair<std::string, std::string> cases[] = {
        {"a & b\n<c>", "a &amp; b<break strength=\"medium\"/>&lt;c&gt;"},
        {"l'\"épée\"", "l'\"épée\""},
        {"un\r\n\ndeux\n", "un<break strength=\"medium\"/><break strength=\"medium\"/>deux"},
        {"&lt;", "&amp;lt;"},
    };
    for (const auto& [text, body] : cases) {
        EXPECT_EQ(ssml_document(text), "<speak xml:lang=\"fr-FR\">" + body + "</speak>") << text;
    }
}

// For NVDA a newline becomes a space and nothing is escaped. For JAWS double quotes become single
// quotes, and the call wraps the text in BrailleString("…").
TEST(SpeechText, BrailleTextsFitOnOneLine) {
    EXPECT_EQ(nvda_braille_text("a & b\n<c>"), "a & b <c>");
    EXPECT_EQ(nvda_braille_text("dit \"oui\""), "dit \"oui\"");
    EXPECT_EQ(jaws_braille_text("Il dit \"non\"\npuis part"), "Il dit 'non' puis part");
    EXPECT_EQ(jaws_braille_call("\"x\"\ny"), "BrailleString(\"'x' y\")");
}

// Spaces, tabs and \r are trimmed from each line, and whitespace-only lines are dropped.
TEST(SpeechText, SpokenLinesAreTrimmedAndSkipBlanks) {
    EXPECT_THAT(spoken_lines("  un \r\n\n \t\ndeux\n"), ::testing::ElementsAre("un", "deux"));
    EXPECT_TRUE(spoken_lines("   ").empty());
}

// 100 percent maps to 0. Halving the rate gives -6 and doubling it gives +6. Values clamp at -10
// up to 35 percent and at +10 from 284 percent. speechd_rate is the same step times ten, so 150
// percent gives 4 for SAPI and 40 for speechd.
TEST(VoiceRate, LogarithmicScale) {
    const std::pair<std::uint16_t, int> cases[] = {
        {0, -10}, {1, -10}, {35, -10}, {36, -9}, {50, -6},  {100, 0},
        {150, 4}, {200, 6}, {283, 9},  {284, 10}, {65535, 10},
    };
    for (auto [percent, rate] : cases) {
        EXPECT_EQ(sapi_rate(percent), rate) << percent;
        EXPECT_EQ(speechd_rate(percent), rate * 10) << percent;
    }
}

// The list holds semicolon-separated hex ids, matched in either letter case and allowing a leading
// +. 40C, 80C, 140C, C0C and C count as French while 40D and 409 do not. An unreadable or
// overflowing entry does not hide a later French one, a space inside a number rejects it, and an
// empty string is false.
TEST(VoiceLanguage, SapiLanguageLists) {
    const std::pair<const char*, bool> cases[] = {
        {"409;40C", true}, {" zz ;40C", true}, {"409", false}, {"40c", true},
        {"80C", true},     {"140C", true},     {"+C0C", true}, {"", false},
        {"C", true},       {"40D", false},     {"1040C;", true}, {"FFFFFFFFF;40C", true},
        {"4 0C", false},
    };
    for (auto [language, french] : cases) {
        EXPECT_EQ(sapi_language_is_french(language), french) << '"' << language << '"';
    }
}

// The code is "fr" alone or followed by a hyphen and a region, so "frr" is not French.
TEST(VoiceLanguage, SpeechDispatcherCodes) {
    EXPECT_TRUE(speechd_language_is_french("fr"));
    EXPECT_TRUE(speechd_language_is_french("fr-BE"));
    EXPECT_FALSE(speechd_language_is_french("frr"));
    EXPECT_FALSE(speechd_language_is_french("en-US"));
}

// The name match is exact and case-sensitive. With no match or no name the choice is index 0, and
// an empty list gives nullopt.
TEST(VoiceChoice, ExactNameElseFirstFrenchVoice) {
    const std::vector<std::string> voices = {"Hortense", "Julie", "Paul"};
    EXPECT_EQ(choose_voice(voices, std::string("Julie")), 1u);
    EXPECT_EQ(choose_voice(voices, std::string("julie")), 0u);
    EXPECT_EQ(choose_voice(voices, std::nullopt), 0u);
    EXPECT_EQ(choose_voice({}, std::string("Julie")), std::nullopt);
}

// Silence fires only on the release frame, and only if nothing else happened from the press frame
// through the release frame.
TEST(CtrlRule, OnlyALoneCtrlPressSilences) {
    // Each step: (ctrl held, something else happened); the frame that should
    // silence is marked.
    struct Step {
        bool ctrl, other, silence;
    };
    const std::pair<const char*, std::vector<Step>> cases[] = {
        {"press and release", {{true, false, false}, {false, false, true}}},
        {"held over frames", {{true, false, false}, {true, false, false}, {false, false, true}}},
        {"with another key", {{true, false, false}, {true, true, false}, {false, false, false}}},
        {"down with shift", {{true, true, false}, {true, false, false}, {false, false, false}}},
        {"released with a key", {{true, false, false}, {false, true, false}}},
        {"twice", {{true, false, false}, {false, false, true}, {true, false, false}, {false, false, true}}},
        {"idle", {{false, false, false}, {false, true, false}}},
    };
    for (const auto& [name, steps] : cases) {
        // Each case gets a fresh rule, because the rule carries its state from frame to frame.
        CtrlRule rule;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(rule.step({steps[i].ctrl, steps[i].other}), steps[i].silence)
                << name << ", frame " << i;
        }
    }
}

}  // namespace
}  // namespace orlune
