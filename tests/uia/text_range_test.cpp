// The Text pattern of the journal window's field, as a screen reader's own
// caret keys walk it: characters, the journal's words, lines, the caret.
#include <gtest/gtest.h>

#include <string>

#include "app/a11y/journal_words.h"
#include "common/text.h"
#include "uia_test_support.h"

namespace orlune::uia_test {
namespace {

using uia::ITextProviderOwn;
using uia::ITextRangeProviderOwn;

// This file checks no notifications, so these hooks only satisfy the tree's calls.
LRESULT WINAPI no_return(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) { return 0; }
HRESULT WINAPI no_event(IRawElementProviderSimple*, EVENTID) { return S_OK; }

// Only the two hooks a test here can reach are set; raise_property and listening keep whatever
// UiaApi gives them by default.
uia::UiaApi quiet_api() {
    uia::UiaApi api;
    api.return_provider = no_return;
    api.raise_event = no_event;
    return api;
}

// A half-open character span [start, end) over the journal text.
struct Span {
    std::size_t start;
    std::size_t end;
    bool operator==(const Span&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Span& s) { return out << "[" << s.start << ", " << s.end << ")"; }

// A max_length of -1 reads the whole range; a positive value cuts the text after that many
// characters.
std::wstring text_of(ITextRangeProviderOwn* range, int max_length = -1) {
    BSTR text = nullptr;
    EXPECT_EQ(range->GetText(max_length, &text), S_OK);
    return take(text);
}

class JournalText : public ::testing::Test {
protected:
    void SetUp() override {
        // The journal is found by walking the published tree, so SetUp fails if the sample tree
        // has no journal with a Text pattern.
        publish(sample_tree());
        journal = text_pattern();
        ASSERT_TRUE(journal);
    }

    void publish(const A11yTree& next) { tree.publish(next); }

    // The field's Text pattern, reached as a client reaches it.
    Ref<ITextProviderOwn> text_pattern(std::uint64_t id = kJournalId) {
        Ref<IRawElementProviderSimple> root(tree.root_provider());
        auto at = root.as<IRawElementProviderFragment>(__uuidof(IRawElementProviderFragment));
        Ref<IRawElementProviderFragment> child;
        at->Navigate(NavigateDirection_FirstChild, child.put());
        while (child) {
            auto simple = child.as<IRawElementProviderSimple>(__uuidof(IRawElementProviderSimple));
            Variant automation_id;
            simple->GetPropertyValue(uia::kAutomationIdProperty, &automation_id.v);
            if (std::wstring(automation_id.v.bstrVal) == std::to_wstring(id)) {
                Ref<IUnknown> pattern;
                simple->GetPatternProvider(uia::kTextPattern, pattern.put());
                return pattern.as<ITextProviderOwn>(uia::kIidTextProvider);
            }
            Ref<IRawElementProviderFragment> next;
            child->Navigate(NavigateDirection_NextSibling, next.put());
            child = std::move(next);
        }
        return {};
    }

    // A fresh range over the whole field, so each call starts from the current text.
    Ref<ITextRangeProviderOwn> document() {
        Ref<ITextRangeProviderOwn> range;
        EXPECT_EQ(journal->get_DocumentRange(range.put()), S_OK);
        return range;
    }

    // A range over [start, end) characters of the journal text.
    Ref<ITextRangeProviderOwn> range_at(std::size_t start, std::size_t end) {
        auto range = document();
        int moved = 0;
        const int back = static_cast<int>(end) - static_cast<int>(text.size());
        EXPECT_EQ(range->MoveEndpointByUnit(uia::kEndpointEnd, uia::kUnitCharacter, back, &moved), S_OK);
        EXPECT_EQ(moved, back);
        EXPECT_EQ(range->MoveEndpointByUnit(uia::kEndpointStart, uia::kUnitCharacter, static_cast<int>(start), &moved),
                  S_OK);
        EXPECT_EQ(moved, static_cast<int>(start));
        return range;
    }

    // Where a range stands, found as a client would: by the text before it.
    Span span_of(ITextRangeProviderOwn* range) {
        auto before = document();
        EXPECT_EQ(before->MoveEndpointByRange(uia::kEndpointEnd, range, uia::kEndpointStart), S_OK);
        const std::size_t start = text_of(before.get()).size();
        return {start, start + text_of(range).size()};
    }

    TestWindow window;
    uia::UiaTree tree{window.hwnd(), quiet_api()};
    // The journal text as u32, so its size counts characters the same way the range moves do.
    std::u32string text = to_u32(kJournalText);
    Ref<ITextProviderOwn> journal;
};

TEST_F(JournalText, DocumentRangeHoldsTheWholeText) {
    auto range = document();
    EXPECT_EQ(text_of(range.get()), wide(kJournalText));
    // A max length of 7 keeps only the first word.
    EXPECT_EQ(text_of(range.get(), 7), L"Bonjour");
    EXPECT_EQ(text_of(range_at(20, 26).get()), L"L'épée");
    EXPECT_EQ(span_of(range.get()), (Span{0, text.size()}));
}

// Forward and back by one word from a caret, where Ctrl+arrows would land.
TEST_F(JournalText, WordMovesStopWhereTheJournalsWordJumpsStop) {
    struct Case {
        std::size_t from;
        bool forward;
        std::size_t to;
    };
    const Case cases[] = {
        {2, true, 9},     // "Bonjour, " then "le_monde": the comma and space stay with the word before
        {12, false, 9},   // back inside a word goes to its first character
        {9, true, 20},    // " !" belongs to le_monde; a line feed starts a word
        {20, false, 9},   //
        {20, true, 22},   // "L'" then "épée"
        {22, true, 27},   //
        {27, true, 29},   // "d'" then "Aël"
        {31, false, 29},  //
        {42, true, 45},   // "12," then "5"
        {45, true, 47},   //
        {47, false, 45},  //
        {56, true, 60},   // "or." ends its line
        {60, true, 62},   // "« " then "Où"
        {65, true, 69},   // "vas-" then "tu"
        {69, true, 76},   // "tu ? » " then "demanda"
        {84, true, 86},   // "t-" then "il"
        {86, true, 89},   // the last word runs to the end
        {89, false, 86},  //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.from << (c.forward ? " forward" : " back"));
        // The helper the journal uses for its own word jumps must agree on each case before the UI
        // Automation move is checked against it.
        ASSERT_EQ(c.to, journal_word_jump(text, c.from, c.forward));
        // An empty range at `from` plays the part of a caret.
        auto caret = range_at(c.from, c.from);
        int moved = 0;
        ASSERT_EQ(caret->Move(uia::kUnitWord, c.forward ? 1 : -1, &moved), S_OK);
        EXPECT_EQ(moved, c.forward ? 1 : -1);
        EXPECT_EQ(span_of(caret.get()), (Span{c.to, c.to}));
    }
}

TEST_F(JournalText, WordsAtTheEdgesAndBySeveral) {
    // `moved` starts at a value no case expects, so an output that is never written would be
    // caught.
    int moved = 7;
    auto caret = range_at(0, 0);
    ASSERT_EQ(caret->Move(uia::kUnitWord, -1, &moved), S_OK);
    EXPECT_EQ(moved, 0);
    // From 0, three word steps land on 9, then 20, then 22.
    ASSERT_EQ(caret->Move(uia::kUnitWord, 3, &moved), S_OK);
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(span_of(caret.get()), (Span{22, 22}));
    auto end = range_at(89, 89);
    // At the end of the text there is no next word, so the caret stays put and reports zero moves.
    ASSERT_EQ(end->Move(uia::kUnitWord, 1, &moved), S_OK);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(span_of(end.get()), (Span{89, 89}));
}

TEST_F(JournalText, ExpandingToAWordTakesItsTrailingSeparators) {
    struct Case {
        std::size_t at;
        std::wstring word;
    };
    const Case cases[] = {
        {3, L"Bonjour, "},
        {18, L"le_monde !\n"},
        {23, L"épée "},
        {21, L"L'"},
        {43, L"12,"},
        {88, L"il…"},
    };
    // Expanding grows an empty range to the whole word around it. For example, at 21 that is "L'",
    // because the next word starts at 22.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        auto range = range_at(c.at, c.at);
        ASSERT_EQ(range->ExpandToEnclosingUnit(uia::kUnitWord), S_OK);
        EXPECT_EQ(text_of(range.get()), c.word);
    }
}

TEST_F(JournalText, ShiftedWordMovesGrowTheRangeFromEitherEnd) {
    auto range = range_at(9, 9);
    int moved = 0;
    // The end goes forward two words from 9, to 20 and then to 22, while the start stays at 9.
    ASSERT_EQ(range->MoveEndpointByUnit(uia::kEndpointEnd, uia::kUnitWord, 2, &moved), S_OK);
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(span_of(range.get()), (Span{9, 22}));
    ASSERT_EQ(range->MoveEndpointByUnit(uia::kEndpointStart, uia::kUnitWord, -1, &moved), S_OK);
    EXPECT_EQ(span_of(range.get()), (Span{0, 22}));
    // An end moved past the other one drags it along.
    ASSERT_EQ(range->MoveEndpointByUnit(uia::kEndpointEnd, uia::kUnitWord, -5, &moved), S_OK);
    // From 22 the end steps back to 20, 9 and 0 and can go no further, so only three of the five
    // moves happen.
    EXPECT_EQ(moved, -3);
    EXPECT_EQ(span_of(range.get()), (Span{0, 0}));
}

TEST_F(JournalText, LinesIncludeTheirLineFeed) {
    // Position 30 is inside the second line, which runs from 20 to 60 including its line feed.
    auto range = range_at(30, 30);
    ASSERT_EQ(range->ExpandToEnclosingUnit(uia::kUnitLine), S_OK);
    EXPECT_EQ(text_of(range.get()), L"L'épée d'Aël brille : 12,5 pièces d'or.\n");
    int moved = 0;
    ASSERT_EQ(range->Move(uia::kUnitLine, 1, &moved), S_OK);
    EXPECT_EQ(moved, 1);
    // The last line has no line feed and runs to the end of the text.
    EXPECT_EQ(text_of(range.get()), L"« Où vas-tu ? » demanda-t-il…");
    ASSERT_EQ(range->Move(uia::kUnitLine, -5, &moved), S_OK);
    // From the third line only two lines lie before it, so -5 moves just -2.
    EXPECT_EQ(moved, -2);
    EXPECT_EQ(text_of(range.get()), L"Bonjour, le_monde !\n");

    auto caret = range_at(5, 5);
    ASSERT_EQ(caret->Move(uia::kUnitLine, 5, &moved), S_OK);
    // From 5 the caret passes the starts of lines at 20 and 60, then the end of the text at 89:
    // three moves.
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(span_of(caret.get()), (Span{89, 89}));
    ASSERT_EQ(caret->Move(uia::kUnitLine, -1, &moved), S_OK);
    EXPECT_EQ(span_of(caret.get()), (Span{60, 60}));
    // The caret at the very end is on the last line, but on no character.
    auto end = range_at(89, 89);
    ASSERT_EQ(end->ExpandToEnclosingUnit(uia::kUnitLine), S_OK);
    EXPECT_EQ(span_of(end.get()), (Span{60, 89}));
    end = range_at(89, 89);
    ASSERT_EQ(end->ExpandToEnclosingUnit(uia::kUnitCharacter), S_OK);
    EXPECT_EQ(span_of(end.get()), (Span{89, 89}));
}

TEST_F(JournalText, CharactersAreWholeLettersAndTheDocumentIsOneUnit) {
    // Position 21 is just before "é", which is one character at 22 although the wide string needs
    // one unit for it.
    auto caret = range_at(21, 21);
    int moved = 0;
    ASSERT_EQ(caret->Move(uia::kUnitCharacter, 1, &moved), S_OK);
    EXPECT_EQ(span_of(caret.get()), (Span{22, 22}));
    ASSERT_EQ(caret->ExpandToEnclosingUnit(uia::kUnitCharacter), S_OK);
    EXPECT_EQ(text_of(caret.get()), L"é");
    // After expanding, the range is one character wide and stays that wide as it moves: 22 + 66 =
    // 88, the final "…".
    ASSERT_EQ(caret->Move(uia::kUnitCharacter, 66, &moved), S_OK);
    EXPECT_EQ(text_of(caret.get()), L"…");
    ASSERT_EQ(caret->Move(uia::kUnitCharacter, -100, &moved), S_OK);
    // Only 88 characters lie before it, so the move stops at 0 on "B".
    EXPECT_EQ(moved, -88);
    EXPECT_EQ(text_of(caret.get()), L"B");

    ASSERT_EQ(caret->ExpandToEnclosingUnit(uia::kUnitDocument), S_OK);
    EXPECT_EQ(span_of(caret.get()), (Span{0, 89}));
    auto start = range_at(0, 0);
    ASSERT_EQ(start->Move(uia::kUnitDocument, 1, &moved), S_OK);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(span_of(start.get()), (Span{89, 89}));
    // A unit value outside the known ones is rejected with E_INVALIDARG.
    EXPECT_EQ(start->Move(42, 1, &moved), E_INVALIDARG);
}

TEST_F(JournalText, RangesCompareAndCloneByPosition) {
    // Covers "épée ", from 22 to 27.
    auto word = range_at(22, 27);
    Ref<ITextRangeProviderOwn> copy;
    ASSERT_EQ(word->Clone(copy.put()), S_OK);
    BOOL same = FALSE;
    ASSERT_EQ(word->Compare(copy.get(), &same), S_OK);
    EXPECT_TRUE(same);
    int moved = 0;
    // The copy steps one word forward, so it starts at 27, where `word` ends.
    ASSERT_EQ(copy->Move(uia::kUnitWord, 1, &moved), S_OK);
    ASSERT_EQ(word->Compare(copy.get(), &same), S_OK);
    EXPECT_FALSE(same);
    EXPECT_EQ(text_of(word.get()), L"épée ");  // the clone moved alone

    struct Case {
        int endpoint;
        int target_endpoint;
        int sign;
    };
    // Each case compares an endpoint of `word` with one of the moved copy: word's end meets the
    // copy's start at 27, and everything else of `word` comes before.
    const Case cases[] = {
        {uia::kEndpointStart, uia::kEndpointStart, -1},
        {uia::kEndpointEnd, uia::kEndpointStart, 0},
        {uia::kEndpointEnd, uia::kEndpointEnd, -1},
        {uia::kEndpointStart, uia::kEndpointEnd, -1},
    };
    for (const auto& c : cases) {
        int sign = 7;
        ASSERT_EQ(word->CompareEndpoints(c.endpoint, copy.get(), c.target_endpoint, &sign), S_OK);
        EXPECT_EQ(sign < 0 ? -1 : sign > 0 ? 1 : 0, c.sign) << c.endpoint << " " << c.target_endpoint;
    }
    int sign = 0;
    ASSERT_EQ(copy->CompareEndpoints(uia::kEndpointStart, word.get(), uia::kEndpointStart, &sign), S_OK);
    EXPECT_GT(sign, 0);

    // A range of another field is not comparable.
    auto input = text_pattern(kInputId);
    ASSERT_TRUE(input);
    Ref<ITextRangeProviderOwn> other;
    ASSERT_EQ(input->get_DocumentRange(other.put()), S_OK);
    EXPECT_EQ(word->Compare(other.get(), &same), E_INVALIDARG);
}

TEST_F(JournalText, SelectionIsTheFieldsCaret) {
    struct Case {
        std::optional<A11yCaret> caret;
        Span selection;
    };
    // A caret whose two ends come in reverse order gives the same ordered span. A missing caret
    // and an out-of-range one both settle at the end, 89.
    const Case cases[] = {
        {A11yCaret{4, 4}, {4, 4}},
        {A11yCaret{9, 2}, {2, 9}},   // selected backwards from 9
        {A11yCaret{2, 9}, {2, 9}},
        {std::nullopt, {89, 89}},    // no caret yet: reading starts at the end
        {A11yCaret{500, 500}, {89, 89}},
    };
    for (const auto& c : cases) {
        A11yTree next = sample_tree();
        node_of(next, kJournalId).caret = c.caret;
        publish(next);
        SAFEARRAY* ranges = nullptr;
        ASSERT_EQ(journal->GetSelection(&ranges), S_OK);
        ASSERT_NE(ranges, nullptr);
        LONG upper = -1;
        SafeArrayGetUBound(ranges, 1, &upper);
        // An upper bound of 0 means the selection is exactly one range.
        ASSERT_EQ(upper, 0);
        LONG index = 0;
        IUnknown* unknown = nullptr;
        ASSERT_EQ(SafeArrayGetElement(ranges, &index, &unknown), S_OK);
        // SafeArrayGetElement gives out its own reference to the interface, so the range outlives
        // the array being destroyed here.
        SafeArrayDestroy(ranges);
        Ref<IUnknown> held(unknown);
        auto range = held.as<ITextRangeProviderOwn>(uia::kIidTextRangeProvider);
        ASSERT_TRUE(range);
        EXPECT_EQ(span_of(range.get()), c.selection);
    }
}

TEST_F(JournalText, InputFieldsTextAndCaret) {
    auto input = text_pattern(kInputId);
    ASSERT_TRUE(input);
    SAFEARRAY* ranges = nullptr;
    ASSERT_EQ(input->GetSelection(&ranges), S_OK);
    LONG index = 0;
    IUnknown* unknown = nullptr;
    ASSERT_EQ(SafeArrayGetElement(ranges, &index, &unknown), S_OK);
    SafeArrayDestroy(ranges);
    Ref<IUnknown> held(unknown);
    auto caret = held.as<ITextRangeProviderOwn>(uia::kIidTextRangeProvider);
    ASSERT_TRUE(caret);
    // The sample input's caret is inside its first word, so expanding gives "ouvrir " with its
    // trailing space.
    ASSERT_EQ(caret->ExpandToEnclosingUnit(uia::kUnitWord), S_OK);
    EXPECT_EQ(text_of(caret.get()), L"ouvrir ");
    int moved = 0;
    ASSERT_EQ(caret->Move(uia::kUnitWord, 1, &moved), S_OK);
    EXPECT_EQ(text_of(caret.get()), L"la ");
}

TEST_F(JournalText, RowsMapToLines) {
    Ref<IRawElementProviderSimple> root(tree.root_provider());
    auto fragment_root = root.as<IRawElementProviderFragmentRoot>(__uuidof(IRawElementProviderFragmentRoot));
    POINT origin{0, 0};
    ClientToScreen(window.hwnd(), &origin);
    // The row under a point: the second line, 120 to 140 points down.
    Ref<IRawElementProviderFragment> row;
    // In client terms, the point lies 125 down on the second row, which spans 120 to 140 as the
    // comment above says.
    ASSERT_EQ(fragment_root->ElementProviderFromPoint(origin.x + 30, origin.y + 125, row.put()), S_OK);
    auto row_simple = row.as<IRawElementProviderSimple>(__uuidof(IRawElementProviderSimple));
    ASSERT_TRUE(row_simple);
    Ref<ITextRangeProviderOwn> line;
    ASSERT_EQ(journal->RangeFromChild(row_simple.get(), line.put()), S_OK);
    EXPECT_EQ(text_of(line.get()), L"L'épée d'Aël brille : 12,5 pièces d'or.\n");

    Ref<ITextRangeProviderOwn> at_point;
    // A point 145 down falls on the third row and gives an empty range at that line's start, 60.
    ASSERT_EQ(journal->RangeFromPoint({origin.x + 30.0, origin.y + 145.0}, at_point.put()), S_OK);
    EXPECT_EQ(span_of(at_point.get()), (Span{60, 60}));

    // From the middle of the second line into the third: two rows.
    SAFEARRAY* rects = nullptr;
    // Characters 30 to 70 cover part of two lines, so two rectangles of four doubles each come
    // back, with an upper bound of 7.
    ASSERT_EQ(range_at(30, 70)->GetBoundingRectangles(&rects), S_OK);
    LONG upper = -1;
    SafeArrayGetUBound(rects, 1, &upper);
    ASSERT_EQ(upper, 7);
    std::vector<double> values(8);
    for (LONG i = 0; i < 8; ++i) SafeArrayGetElement(rects, &i, &values[static_cast<std::size_t>(i)]);
    SafeArrayDestroy(rects);
    // Index 1 is the first rectangle's top, index 5 the second's top, and index 3 the first one's
    // height of 20.
    EXPECT_EQ(values[1], origin.y + 120.0);
    EXPECT_EQ(values[5], origin.y + 140.0);
    EXPECT_EQ(values[3], 20.0);
}

TEST_F(JournalText, FindTextAndAttributes) {
    Ref<ITextRangeProviderOwn> found;
    BSTR needle = SysAllocString(L"AËL");
    // The arguments are: search forward, and ignore case. "AËL" then matches "Aël" at 29 to 32,
    // with the case folded on the accented letter too.
    ASSERT_EQ(document()->FindText(needle, FALSE, TRUE, found.put()), S_OK);
    ASSERT_TRUE(found);
    EXPECT_EQ(span_of(found.get()), (Span{29, 32}));
    // Matching case finds nothing; the call still returns S_OK, with an empty result.
    ASSERT_EQ(document()->FindText(needle, FALSE, FALSE, found.put()), S_OK);
    EXPECT_FALSE(found);
    SysFreeString(needle);

    Variant read_only;
    ASSERT_EQ(document()->GetAttributeValue(uia::kIsReadOnlyAttribute, &read_only.v), S_OK);
    ASSERT_EQ(read_only.v.vt, VT_BOOL);
    EXPECT_EQ(read_only.v.boolVal, VARIANT_TRUE);
}

TEST_F(JournalText, RangesFollowTheTextAndOutliveTheirField) {
    // The range covers the third line, from 60 to 89.
    auto range = range_at(60, 89);
    A11yTree shorter = sample_tree();
    // The text shrinks to 7 characters, so both ends of the old range lie past the new end.
    node_of(shorter, kJournalId).value = "Bonjour";
    publish(shorter);
    EXPECT_EQ(text_of(range.get()), L"");  // clamped to what is there now

    A11yTree closed = sample_tree();
    std::erase_if(closed.nodes, [](const A11yNode& n) { return n.id == kJournalId || n.parent == kJournalId; });
    publish(closed);
    BSTR text = nullptr;
    // Once the journal is gone, both a range taken earlier and the pattern itself answer
    // kElementNotAvailable.
    EXPECT_EQ(range->GetText(-1, &text), uia::kElementNotAvailable);
    Ref<ITextRangeProviderOwn> document_range;
    EXPECT_EQ(journal->get_DocumentRange(document_range.put()), uia::kElementNotAvailable);
}

}  // namespace
}  // namespace orlune::uia_test
