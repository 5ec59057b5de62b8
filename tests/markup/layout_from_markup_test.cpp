/*
 * Checks fill_layout_job_from_texts against a table of marked-up strings, each paired with the
 * exact list of runs it must append to a LayoutJob. The helper builders start from kStyle's
 * monospace run and then change one thing: colour, background or font family. The PrintTo
 * overloads make a failed comparison of run vectors show every field. A second test shows that the
 * function appends after runs already in the job and leaves the job's other settings as the caller
 * set them.
 */
#include "app/markup/layout_from_markup.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "markup_test_colors.h"

namespace orlune {

// Readable failures for run lists.
void PrintTo(const Color& c, std::ostream* os) {
    *os << '(' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ',' << int(c.a) << ')';
}
// Prints each field the cases vary, so a mismatch shows which one differs; background and
// strikethrough print only when they are set.
void PrintTo(const TextRun& r, std::ostream* os) {
    *os << "{\"" << r.text << "\" family " << static_cast<int>(r.family) << " size " << r.size << " colour ";
    PrintTo(r.color, os);
    // The comma operator keeps both the label and the colour under the one if.
    if (r.background) *os << " bg", PrintTo(*r.background, os);
    if (r.italics) *os << " italics";
    if (r.strikethrough) *os << " stk " << r.strikethrough->width, PrintTo(r.strikethrough->color, os);
    *os << '}';
}

namespace {

// An odd font size and an off-grey foreground set plain runs apart from coloured ones; with no
// background given, a colour such as #f00 comes out exactly as kRed.
const MarkupStyle kStyle{18.5f, Color{200, 201, 202, 255}};
constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};

// The run the layout makes for unmarked text, and the base every other builder starts from.
TextRun plain(std::string text) {
    TextRun run;
    run.text = std::move(text);
    run.family = FontFamily::Monospace;
    run.size = kStyle.font_size;
    run.color = kStyle.foreground;
    return run;
}

TextRun colored(std::string text, Color color) {
    TextRun run = plain(std::move(text));
    run.color = color;
    return run;
}

TextRun with_bg(TextRun run, Color bg) {
    run.background = bg;
    return run;
}

// Only the family changes, so an icon run keeps kStyle's size and foreground unless a colour part
// sets another.
TextRun icon(std::string text) {
    TextRun run = plain(std::move(text));
    run.family = FontFamily::Icons;
    return run;
}

struct Case {
    std::string name;
    std::string text;
    std::vector<TextRun> runs;
};

// styled carries every attribute that "all attributes" sets; struck and slanted each carry only
// the one attribute their case sets.
std::vector<Case> cases() {
    TextRun styled = colored("x", kGreen);
    styled.background = kBlack;
    styled.italics = true;
    styled.strikethrough = Strikethrough{1.0f, kWhite};
    TextRun struck = plain("x");
    struck.strikethrough = Strikethrough{1.0f, kWhite};
    TextRun slanted = plain("x");
    slanted.italics = true;

    // Content may not hold a line feed, blocks do not nest, and attribute parts split on "|". A
    // later colour part overwrites an earlier one, and an invalid or empty one resets the colour
    // to the foreground. bg and stk fall back to white, and it sets italics for any value. Icon
    // content that is not hex, is a surrogate, lies beyond U+10FFFF, or is a lone plus stays plain
    // text.
    return {
        {"empty", "", {}},
        {"plain only", "Vous êtes ici.", {plain("Vous êtes ici.")}},
        {"block then plain", "&CLR[#ff0000]rouge&ECL et gris", {colored("rouge", kRed), plain(" et gris")}},
        {"plain around", "a &CLR[#0f0]b&ECL c", {plain("a "), colored("b", kGreen), plain(" c")}},
        {"adjacent blocks", "&CLR[#f00]a&ECL&CLR[#0f0]b&ECL", {colored("a", kRed), colored("b", kGreen)}},
        {"empty content", "&CLR[#f00]&ECL", {colored("", kRed)}},
        {"empty attributes", "&CLR[]x&ECL", {plain("&CLR[]x&ECL")}},
        {"no nesting", "&CLR[#f00]a&CLR[#0f0]b&ECL", {colored("a&CLR[#0f0]b", kRed)}},
        {"line feed in content", "&CLR[#f00]a\nb&ECL", {plain("&CLR[#f00]a\nb&ECL")}},
        {"later opener after line feed",
         "&CLR[#f00]a\n&CLR[#0f0]b&ECL",
         {plain("&CLR[#f00]a\n"), colored("b", kGreen)}},
        {"line feed in attributes", "&CLR[bg:#000\nzz]x&ECL", {with_bg(plain("x"), kBlack)}},
        {"unclosed and stray markers", "a&ECL b &CLR[#f00 c", {plain("a&ECL b &CLR[#f00 c")}},
        {"colour without hash", "&CLR[ff0000]x&ECL", {plain("x")}},
        {"invalid part resets colour", "&CLR[#f00|zz]x&ECL", {plain("x")}},
        {"later valid part wins", "&CLR[zz|#f00]x&ECL", {colored("x", kRed)}},
        {"empty part resets colour", "&CLR[#f00|]x&ECL", {plain("x")}},
        {"all attributes", "&CLR[bg:#000|it:1|stk:#fff|#0f0]x&ECL", {styled}},
        {"invalid bg is white", "&CLR[bg:nope]x&ECL", {with_bg(plain("x"), kWhite)}},
        {"invalid stk is white", "&CLR[stk:#12]x&ECL", {struck}},
        {"italics whatever the value", "&CLR[it:non]x&ECL", {slanted}},
        {"key without value is a colour part", "&CLR[#f00|it:]x&ECL", {plain("x")}},
        {"leading colon skipped", "&CLR[:bg:#000]x&ECL", {with_bg(plain("x"), kBlack)}},
        {"unknown key ignored", "&CLR[fg:#f00]x&ECL", {plain("x")}},
        {"keys are case-sensitive", "&CLR[#f00|BG:#000]x&ECL", {colored("x", kRed)}},
        {"icon", "&CLR[font:icon]e9a1&ECL", {icon("\xEE\xA6\xA1")}},
        {"icon with plus and colour", "&CLR[#f00|font:icon]+1F600&ECL", {[] {
             // The lambda builds a run that is both an icon and red, a combination none of the
             // helpers make.
             TextRun r = icon("\xF0\x9F\x98\x80");
             r.color = kRed;
             return r;
         }()}},
        {"icon not hexadecimal", "&CLR[font:icon]zz&ECL", {plain("zz")}},
        {"icon surrogate", "&CLR[font:icon]d800&ECL", {plain("d800")}},
        {"icon beyond Unicode", "&CLR[font:icon]110000&ECL", {plain("110000")}},
        {"icon beyond 32 bits", "&CLR[font:icon]100000041&ECL", {plain("100000041")}},
        {"icon lone plus", "&CLR[font:icon]+&ECL", {plain("+")}},
        {"icon empty content", "&CLR[font:icon]&ECL", {plain("")}},
        {"other font value", "&CLR[font:Icon]e9a1&ECL", {plain("e9a1")}},
        {"multibyte", "é&CLR[#f00]café ☕&ECL→", {plain("é"), colored("café ☕", kRed), plain("→")}},
    };
}

// Each case starts from an empty job, so the expected runs are the whole output.
TEST(FillLayoutJob, RunsOfEachCase) {
    for (const auto& c : cases()) {
        LayoutJob job;
        fill_layout_job_from_texts(kStyle, c.text, job);
        EXPECT_EQ(job.runs, c.runs) << c.name;
    }
}

TEST(FillLayoutJob, AppendsWithoutTouchingWhatTheCallerOwns) {
    LayoutJob job;
    job.wrap_width = 320.0f;
    job.first_row_min_height = 4.0f;
    job.runs.push_back(plain("avant "));
    // The job already holds one run and has its wrap width and first row height set before the
    // call.
    fill_layout_job_from_texts(kStyle, "&CLR[#f00]après&ECL", job);
    // The earlier run stays first and unchanged, and the block's run follows it.
    EXPECT_EQ(job.runs, (std::vector<TextRun>{plain("avant "), colored("après", kRed)}));
    EXPECT_EQ(job.wrap_width, 320.0f);
    EXPECT_EQ(job.first_row_min_height, 4.0f);
}

}  // namespace
}  // namespace orlune
