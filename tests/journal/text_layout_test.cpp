/*
 * Tests lay_out_text with a measure where every character is run.size / 10 wide. It covers row
 * breaks, row heights, rows_between lookups, and the compact row store on a four-mebibyte text. It
 * also tests JournalLayoutCache: the cache keeps one layout per journal entry until the key
 * changes, and follow() re-aligns it as the deque grows, loses its front, empties or is replaced.
 * Each entry also gets a serial, a plain text and line measures.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/gui/text_layout.h"
#include "app/journal/journal_layout_cache.h"
#include "app/model/entry.h"

namespace orlune {
namespace {

// Every character is as wide as its run's size divided by ten.
struct TenthOfSize : GlyphAdvances {
    // The character index is ignored: only the run's size sets the width.
    float advance(const TextRun& run, unsigned) const override { return run.size / 10.0f; }
};

// Each pair becomes a monospace run of that size in the default colour, wrapped at wrap.
LayoutJob job_of(std::vector<std::pair<std::string, float>> runs, float wrap) {
    LayoutJob job;
    job.wrap_width = wrap;
    for (auto& [text, size] : runs) job.runs.push_back(TextRun{text, FontFamily::Monospace, size, Color{}, std::nullopt, false, std::nullopt});
    return job;
}

// The text of each row, runs joined.
std::vector<std::string> row_texts(const LayoutJob& job, const TextLayout& layout) {
    std::vector<std::string> out;
    for (const auto& row : layout.rows) {
        std::string text;
        // A row's begin and end are (run, byte) positions with an exclusive end byte. Runs in
        // between contribute all their text. The bound check matters because a row can end at run
        // index runs.size(), byte 0.
        for (std::size_t r = row.begin.run; r <= row.end.run && r < job.runs.size(); ++r) {
            const auto& t = job.runs[r].text;
            const std::size_t from = r == row.begin.run ? row.begin.byte : 0;
            const std::size_t to = r == row.end.run ? row.end.byte : t.size();
            if (from < to) text += t.substr(from, to - from);
        }
        out.push_back(text);
    }
    return out;
}

// Breaks fall after the last space that fits, and spaces hang past the width. A word longer than
// the row is cut by character. A line feed ends its row without being part of it, so a trailing
// one leaves an empty last row. Width 0 means no wrapping. Across runs, "ab c" and "de fg" at
// width 5 give "ab ", "cde " and "fg".
TEST(TextLayout, RowsBreakAfterSpacesInsideLongWordsAndAtLineFeeds) {
    struct Case {
        const char* name;
        LayoutJob job;
        std::vector<std::string> rows;
    };
    // Size 10: one point a character.
    const Case cases[] = {
        {"fits", job_of({{"abc def", 10}}, 10), {"abc def"}},
        {"after the last space that fits", job_of({{"abc def ghi", 10}}, 9), {"abc def ", "ghi"}},
        {"a word longer than the row", job_of({{"abcdefghij", 10}}, 4), {"abcd", "efgh", "ij"}},
        {"spaces hang at the end", job_of({{"ab    cd", 10}}, 3), {"ab    ", "cd"}},
        {"line feeds", job_of({{"un\n\ndeux\n", 10}}, 100), {"un", "", "deux", ""}},
        {"across runs", job_of({{"ab c", 10}, {"de fg", 10}}, 5), {"ab ", "cde ", "fg"}},
        {"empty", job_of({}, 100), {""}},
        {"no width", job_of({{"abc def", 10}}, 0), {"abc def"}},
    };
    for (const auto& c : cases) {
        const auto layout = lay_out_text(c.job, TenthOfSize{});
        EXPECT_EQ(row_texts(c.job, layout), c.rows) << c.name;
    }
}

// Row 0 is "ab " (3 points) plus "GRAND" at size 30 (5 × 3 = 15), so 18 wide and 30 high. The
// minimum of 15 is below that, and the row of "c" is 10 high at top 30, for 40 in all.
TEST(TextLayout, RowsAreAsHighAsTheirLargestRunAndStackFromTheTop) {
    auto job = job_of({{"ab ", 10}, {"GRAND", 30}, {"\nc", 10}}, 1000);
    job.first_row_min_height = 15;
    const auto layout = lay_out_text(job, TenthOfSize{});
    ASSERT_EQ(layout.rows.size(), 2u);
    EXPECT_FLOAT_EQ(layout.rows[0].height, 30);
    EXPECT_FLOAT_EQ(layout.rows[0].width, 3 + 15);
    EXPECT_FLOAT_EQ(layout.rows[1].top, 30);
    EXPECT_FLOAT_EQ(layout.rows[1].height, 10);  // the first row's minimum is the first row's only
    EXPECT_FLOAT_EQ(layout.height, 40);
    EXPECT_FLOAT_EQ(layout.width, 18);

    // Without a minimum, a size-10 row is 10 high.
    const auto tiny = lay_out_text(job_of({{"a", 10}}, 100), TenthOfSize{});
    EXPECT_FLOAT_EQ(tiny.rows[0].height, 10);
}

// 1000 line feeds give 1001 rows of 10 points. The range is half-open: rows 9 to 12 cover 90 to
// 130, which meets 95 to 125. Above the text the range is empty at 0, and below it empty at 1001.
TEST(TextLayout, OnlyTheRowsInSightAreFound) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "ligne\n";
    const auto layout = lay_out_text(job_of({{text, 10}}, 100), TenthOfSize{});
    ASSERT_EQ(layout.rows.size(), 1001u);
    EXPECT_EQ(rows_between(layout, 95, 125), std::make_pair(std::size_t{9}, std::size_t{13}));
    EXPECT_EQ(rows_between(layout, -50, 0), std::make_pair(std::size_t{0}, std::size_t{0}));
    EXPECT_EQ(rows_between(layout, 20000, 30000), std::make_pair(std::size_t{1001}, std::size_t{1001}));
}

// A text as long as the journal keeps, in the shapes that make the most
// rows: words wrapped at a narrow column, short lines, line feeds alone.
// Each row is held in a few bytes, without a vector's doubling slack, and
// the rows still say where each starts and ends.
TEST(TextLayout, RowsOfAFourMebibyteTextTakeAFewBytesEach) {
    struct Case {
        const char* name;
        std::string unit;
        float wrap;
        std::string first_row;
    };
    // Each unit is repeated up to 4 MiB without passing it, in shapes that make many rows.
    const Case cases[] = {
        {"words in a narrow column", "mot ", 40, "mot mot mot mot mot mot mot mot mot mot "},
        {"short lines", "ligne\n", 1000, "ligne"},
        {"line feeds alone", "\n", 1000, ""},
        {"a word without end", "x", 25, "xxxxxxxxxxxxxxxxxxxxxxxxx"},
    };
    for (const auto& c : cases) {
        std::string text;
        text.reserve(4u << 20);
        while (text.size() + c.unit.size() <= (4u << 20)) text += c.unit;
        const std::size_t length = text.size();
        const auto job = job_of({{std::move(text), 10}}, c.wrap);
        const auto layout = lay_out_text(job, TenthOfSize{});
        const auto& rows = layout.rows;
        ASSERT_GT(rows.size(), 100000u) << c.name;
        // At most 14 bytes per row, so storage grows without a vector's doubling slack.
        EXPECT_LE(rows.memory_bytes(), rows.size() * 14) << c.name << ": " << rows.size() << " rows";
        const auto first = rows[0];
        const auto& t = job.runs[0].text;
        EXPECT_EQ(t.substr(first.begin.byte, first.end.byte - first.begin.byte), c.first_row) << c.name;
        // The last row ends just past the only run, at run 1, byte 0.
        EXPECT_EQ(rows.back().end, (TextPos{1, 0})) << c.name;
        EXPECT_FLOAT_EQ(rows.back().top + rows.back().height, layout.height) << c.name;
        // The row before the last still ends inside the text, so positions stay within bounds at
        // this size.
        EXPECT_LE(rows[rows.size() - 2].end.byte, length) << c.name;
    }
}

// A cache and the key it lays out with, shared across frames as the journal would share them.
struct Frames {
    JournalLayoutCache cache;
    LayoutKey key{300, 15, MarkupStyle{}, 15};

    // One frame: every entry's layout; returns the texts the layouts were made from.
    std::vector<std::string> frame(const std::deque<Entry>& journal) {
        // follow() runs before each frame's lookups, so index i refers to the deque's entry i.
        cache.follow(journal);
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < journal.size(); ++i) {
            const auto& text = std::get<TextEntry>(journal[i]).text;
            // Fills the job only when the cache decides it needs a new layout.
            auto make = [&](LayoutJob& job) {
                job.runs.push_back(TextRun{text, FontFamily::Monospace, 15, Color{}, std::nullopt, false, std::nullopt});
            };
            // The text comes from the layout's own job, so a stale layout would show an older
            // entry's text.
            shown.push_back(cache.layout(i, key, make, TenthOfSize{}).job.runs[0].text);
        }
        return shown;
    }
};

// A hundred frames make three layouts. Each changed key (wrap width, font size, fonts size or
// colour) lays out all three again once, and the second frame under that key reuses them.
TEST(JournalLayoutCache, EachEntryIsLaidOutOnceUntilTheWidthTheStyleOrTheFontsChange) {
    std::deque<Entry> journal = {TextEntry{"un"}, TextEntry{std::string(100000, 'x')}, TextEntry{"trois"}};
    Frames f;
    for (int frame = 0; frame < 100; ++frame) f.frame(journal);
    EXPECT_EQ(f.cache.layouts_made(), 3u);

    LayoutKey narrower = f.key;
    narrower.wrap_width = 200;
    LayoutKey larger = f.key;
    larger.style.font_size = 20;
    LayoutKey fonts = f.key;
    fonts.fonts_size = 20;
    LayoutKey colour = f.key;
    colour.style.foreground = Color{1, 2, 3, 255};
    for (const auto& changed : {narrower, larger, fonts, colour}) {
        const auto before = f.cache.layouts_made();
        f.key = changed;
        f.frame(journal);
        f.frame(journal);
        EXPECT_EQ(f.cache.layouts_made(), before + 3);
    }
}

// The tree's text of an entry is its words without markers or the blanks at
// its ends; a text without markers is the entry's own bytes, however long.
TEST(JournalLayoutCache, ThePlainTextOfATextWithoutMarkersIsTheEntrysOwnBytes) {
    std::deque<Entry> journal = {TextEntry{"  &CLR[#f00]rouge&ECL et noir \n"},
                                 TextEntry{"  " + std::string(1 << 20, 'm') + "\n"}};
    JournalLayoutCache cache;
    cache.follow(journal);
    EXPECT_EQ(cache.plain_text(0).view(), "rouge et noir");
    const auto& entry = std::get<TextEntry>(journal[1]).text;
    const A11yText& plain = cache.plain_text(1);
    EXPECT_EQ(plain.size(), 1u << 20);
    EXPECT_EQ(static_cast<const void*>(plain.data()), static_cast<const void*>(entry.data() + 2));
}

// After two entries are pushed and two popped, only the two new ones are laid out, for 7 in all.
// The refills use equal lengths, so a cache going by size or address would show old texts.
TEST(JournalLayoutCache, FollowsTheJournalAsItGrowsLosesItsOldestAndEmpties) {
    std::deque<Entry> journal;
    Frames f;
    for (int i = 0; i < 5; ++i) journal.push_back(TextEntry{"message " + std::to_string(i)});
    f.frame(journal);
    EXPECT_EQ(f.cache.layouts_made(), 5u);

    // Two new ones, the oldest two gone: only the new are laid out.
    journal.push_back(TextEntry{"message 5"});
    journal.push_back(TextEntry{"message 6"});
    journal.pop_front();
    journal.pop_front();
    EXPECT_THAT(f.frame(journal), ::testing::ElementsAre("message 2", "message 3", "message 4", "message 5", "message 6"));
    EXPECT_EQ(f.cache.layouts_made(), 7u);

    // Emptied and refilled with texts of the same lengths, in the same
    // memory: each shows its own text.
    for (int round = 0; round < 3; ++round) {
        journal.clear();
        std::vector<std::string> expected;
        for (int i = 0; i < 5; ++i) {
            expected.push_back("tour " + std::to_string(round) + " n" + std::to_string(i));
            journal.push_back(TextEntry{expected.back()});
        }
        EXPECT_EQ(f.frame(journal), expected);
    }
    // A whole journal replaced between two frames.
    std::deque<Entry> replaced;
    for (int i = 0; i < 5; ++i) replaced.push_back(TextEntry{"autre " + std::to_string(i) + "!"});
    journal.swap(replaced);
    EXPECT_EQ(f.frame(journal)[0], "autre 0!");
}

// Widest counts characters with markers removed: 10 here, over 2 rows. Margins from the measures
// must equal margins from the journal itself.
TEST(JournalLayoutCache, LineMeasuresAreTakenOncePerEntry) {
    std::deque<Entry> journal = {TextEntry{"&CLR[#f00]0123456789&ECL\nab"}, TextEntry{std::string(30, 'x')}};
    JournalLayoutCache cache;
    cache.follow(journal);
    std::vector<LineMeasure> measures{cache.measure(0), cache.measure(1)};
    EXPECT_EQ(measures[0].widest, 10u);
    EXPECT_EQ(measures[0].rows, 2u);
    EXPECT_EQ(measures[1].widest, 30u);
    const auto from_measures = centered_margins(measures, 500, 200, 10, 10);
    const auto from_journal = centered_margins(journal, 500, 200, 10, 10);
    EXPECT_FLOAT_EQ(from_measures.left, from_journal.left);
    EXPECT_FLOAT_EQ(from_measures.top, from_journal.top);
}

// After pop_front and push_back, each entry keeps its serial under its new index, and the newcomer
// gets an unseen serial. After a clear, the new entry reuses neither a first serial nor d's.
TEST(JournalLayoutCache, AnEntryKeepsItsSerialWhileOlderOnesLeaveAndNoSerialIsGivenTwice) {
    std::deque<Entry> journal = {TextEntry{"a"}, TextEntry{"b"}, TextEntry{"c"}};
    JournalLayoutCache cache;
    cache.follow(journal);
    const std::set<std::uint64_t> first = {cache.serial(0), cache.serial(1), cache.serial(2)};
    ASSERT_EQ(first.size(), 3u);
    const auto b = cache.serial(1);
    const auto c = cache.serial(2);

    // The journal is full: the oldest leaves as a new one comes.
    journal.pop_front();
    journal.push_back(TextEntry{"d"});
    cache.follow(journal);
    EXPECT_EQ(cache.serial(0), b);
    EXPECT_EQ(cache.serial(1), c);
    EXPECT_FALSE(first.count(cache.serial(2)));

    const auto d = cache.serial(2);
    journal.clear();
    journal.push_back(TextEntry{"e"});
    cache.follow(journal);
    EXPECT_FALSE(first.count(cache.serial(0)) || cache.serial(0) == d);
}

}  // namespace
}  // namespace orlune
