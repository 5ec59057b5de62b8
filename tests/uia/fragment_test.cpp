// The window's fragments read through their COM interfaces, as
// UIAutomationCore reads them, and the events raised when a tree is
// published.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "uia_test_support.h"

namespace orlune::uia_test {
namespace {

using uia::UiaApi;
using uia::UiaTree;

// One notification seen by the recorders below: `property` is set for a property change, with
// `event` left at 0, and is empty for a plain event. The defaulted `==` lets whole logs be
// compared in order with EXPECT_EQ.
struct Raised {
    std::uint64_t id;
    EVENTID event;
    std::optional<PROPERTYID> property;
    bool operator==(const Raised&) const = default;
};

// Lets gtest print a `Raised` in failure messages, showing the property when there is one and the
// event otherwise.
std::ostream& operator<<(std::ostream& out, const Raised& r) {
    out << "node " << r.id;
    if (r.property) return out << " property " << *r.property;
    return out << " event " << r.event;
}

// Global because the recorders are plain function pointers with no context argument; SetUp and the
// tests clear it between steps.
std::vector<Raised> g_raised;
// Read by `listening()`; setting it false makes publishing raise nothing, as
// EventsFollowWhatChanged checks.
bool g_listening = true;

// Reads the automation id back as a decimal string and parses it. A value of any other VARIANT
// type gives 0, so a node without a readable id yields 0 here instead of failing in this helper.
std::uint64_t id_of(IRawElementProviderSimple* provider) {
    Variant id;
    provider->GetPropertyValue(uia::kAutomationIdProperty, &id.v);
    return id.v.vt == VT_BSTR ? std::stoull(std::wstring(id.v.bstrVal)) : 0;
}

// Logs a plain event with no property, so it can only match an expected entry whose property is
// nullopt.
HRESULT WINAPI record_event(IRawElementProviderSimple* provider, EVENTID event) {
    g_raised.push_back({id_of(provider), event, std::nullopt});
    return S_OK;
}
// The old and new values are dropped: the tests only check which property of which node changed,
// and in what order.
HRESULT WINAPI record_property(IRawElementProviderSimple* provider, PROPERTYID property, VARIANT, VARIANT) {
    g_raised.push_back({id_of(provider), 0, property});
    return S_OK;
}
// Answers nothing; the Fragments tests never route WM_GETOBJECT through the window.
LRESULT WINAPI no_return(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) { return 0; }
BOOL WINAPI listening() { return g_listening; }

// Points the tree's four outgoing calls at the recorders above, so each test sees every
// notification a publish would raise, in order.
UiaApi recording_api() {
    UiaApi api;
    api.return_provider = no_return;
    api.raise_event = record_event;
    api.raise_property = record_property;
    api.listening = listening;
    return api;
}

// Each test starts with the sample tree published, the root provider held in `root`, and an empty
// event log.
class Fragments : public ::testing::Test {
protected:
    void SetUp() override {
        // Both globals outlive a single test, so they are reset before anything is published.
        g_raised.clear();
        g_listening = true;
        tree.publish(sample_tree());
        *root.put() = tree.root_provider();
        ASSERT_TRUE(root);
        g_raised.clear();  // the first tree's own announcements
    }

    // The node reached from `from` by a list of directions.
    Ref<IRawElementProviderFragment> walk(std::vector<NavigateDirection> path) {
        // Every walk starts from the root and moves one Navigate call per direction.
        auto at = root.as<IRawElementProviderFragment>(__uuidof(IRawElementProviderFragment));
        for (auto direction : path) {
            // Once a step has landed nowhere, the remaining steps are skipped and the empty ref is
            // returned.
            if (!at) break;
            Ref<IRawElementProviderFragment> next;
            // A step with no neighbour still returns S_OK and leaves `next` empty; only a failed
            // call trips this check.
            EXPECT_EQ(at->Navigate(direction, next.put()), S_OK);
            at = std::move(next);
        }
        return at;
    }
    // Builds FirstChild followed by one NextSibling for each id that comes before the target. For
    // example, kInputId gives FirstChild, NextSibling, NextSibling (button, then label, then
    // input). An id missing from the list walks past the last child and yields an empty ref.
    Ref<IRawElementProviderSimple> node(std::uint64_t id) {
        // Children of the window in the order they were added.
        const std::vector<std::uint64_t> order = {kButtonId, kInputLabelId, kInputId, kJournalId, kPoliteId,
                                                  kAssertiveId};
        std::vector<NavigateDirection> path = {NavigateDirection_FirstChild};
        if (id != kWindowId) {
            for (auto other : order) {
                if (other == id) break;
                path.push_back(NavigateDirection_NextSibling);
            }
        } else {
            // The window is reached by going down to the first child and back up, so its provider
            // comes from navigation, not from the stored `root`.
            path.push_back(NavigateDirection_Parent);
        }
        return walk(path).as<IRawElementProviderSimple>(__uuidof(IRawElementProviderSimple));
    }

    // Declared before `tree` so the window exists when the tree is built from its handle, and is
    // destroyed after the tree.
    TestWindow window;
    UiaTree tree{window.hwnd(), recording_api()};
    Ref<IRawElementProviderSimple> root;
};

// Each case is a path from the root; an empty `lands_on` means the walk must end on no node at
// all.
TEST_F(Fragments, NavigateWalksTheTreeEveryWay) {
    EXPECT_EQ(id_of(root.get()), kWindowId);
    struct Case {
        std::vector<NavigateDirection> path;
        std::optional<std::uint64_t> lands_on;
    };
    // The journal rows case reads: LastChild is the assertive slot, two PreviousSibling steps
    // reach the journal, FirstChild is its first row, and two NextSibling steps reach the third
    // row, kFirstRowId + 2.
    const Case cases[] = {
        {{NavigateDirection_FirstChild}, kButtonId},
        {{NavigateDirection_LastChild}, kAssertiveId},
        {{NavigateDirection_FirstChild, NavigateDirection_NextSibling}, kInputLabelId},
        {{NavigateDirection_LastChild, NavigateDirection_PreviousSibling}, kPoliteId},
        {{NavigateDirection_FirstChild, NavigateDirection_Parent}, kWindowId},
        {{NavigateDirection_FirstChild, NavigateDirection_PreviousSibling}, std::nullopt},
        {{NavigateDirection_LastChild, NavigateDirection_NextSibling}, std::nullopt},
        {{NavigateDirection_Parent}, std::nullopt},  // the host window answers for the root
        {{NavigateDirection_NextSibling}, std::nullopt},
        {{NavigateDirection_FirstChild, NavigateDirection_FirstChild}, std::nullopt},
        // The journal field's children are its rows.
        {{NavigateDirection_LastChild, NavigateDirection_PreviousSibling, NavigateDirection_PreviousSibling,
          NavigateDirection_FirstChild, NavigateDirection_NextSibling, NavigateDirection_NextSibling},
         kFirstRowId + 2},
        {{NavigateDirection_LastChild, NavigateDirection_PreviousSibling, NavigateDirection_PreviousSibling,
          NavigateDirection_LastChild, NavigateDirection_Parent},
         kJournalId},
    };
    for (const auto& c : cases) {
        // The direction enum has no gtest printer, so the last step is shown as an integer.
        SCOPED_TRACE(::testing::Message() << "path of " << c.path.size() << " steps, last "
                                          << static_cast<int>(c.path.back()));
        auto at = walk(c.path);
        if (!c.lands_on) {
            EXPECT_FALSE(at);
            continue;
        }
        ASSERT_TRUE(at);
        // Navigate hands out the fragment interface; the id has to be read through the simple
        // provider interface.
        auto simple = at.as<IRawElementProviderSimple>(__uuidof(IRawElementProviderSimple));
        ASSERT_TRUE(simple);
        EXPECT_EQ(id_of(simple.get()), *c.lands_on);
    }
}

// Starts from a node two levels deep, so get_FragmentRoot has to reach the root from a distance.
TEST_F(Fragments, EveryFragmentKnowsItsRoot) {
    auto journal = node(kJournalId).as<IRawElementProviderFragment>(__uuidof(IRawElementProviderFragment));
    ASSERT_TRUE(journal);
    Ref<IRawElementProviderFragmentRoot> fragment_root;
    ASSERT_EQ(journal->get_FragmentRoot(fragment_root.put()), S_OK);
    ASSERT_TRUE(fragment_root);
    Ref<IRawElementProviderFragment> focus;
    // The sample tree gives focus to the button, so the root reports it as the focused fragment.
    ASSERT_EQ(fragment_root->GetFocus(focus.put()), S_OK);
    ASSERT_TRUE(focus);
    EXPECT_EQ(id_of(focus.as<IRawElementProviderSimple>(__uuidof(IRawElementProviderSimple)).get()), kButtonId);
    // Only the root is a fragment root.
    EXPECT_FALSE(journal.as<IRawElementProviderFragmentRoot>(__uuidof(IRawElementProviderFragmentRoot)));
}

// Copies the BSTR with its stored length. A value that is not a string gives a marker no expected
// name contains, so the mismatch shows in the failure message.
std::wstring string_property(IRawElementProviderSimple* node, PROPERTYID property) {
    Variant value;
    EXPECT_EQ(node->GetPropertyValue(property, &value.v), S_OK);
    return value.v.vt == VT_BSTR ? std::wstring(value.v.bstrVal, SysStringLen(value.v.bstrVal)) : L"<not a string>";
}

// Returns -1 for anything but VT_I4, a value no control type or live setting in these tables uses.
long long_property(IRawElementProviderSimple* node, PROPERTYID property) {
    Variant value;
    EXPECT_EQ(node->GetPropertyValue(property, &value.v), S_OK);
    return value.v.vt == VT_I4 ? value.v.lVal : -1;
}

// Returns nullopt when the property is not VT_BOOL, so a missing value fails a comparison against
// either true or false.
std::optional<bool> bool_property(IRawElementProviderSimple* node, PROPERTYID property) {
    Variant value;
    EXPECT_EQ(node->GetPropertyValue(property, &value.v), S_OK);
    if (value.v.vt != VT_BOOL) return std::nullopt;
    return value.v.boolVal == VARIANT_TRUE;
}

// One row per kind of node. The edit field shares its label's name, and the assertive slot reads
// as an empty name while it holds no text.
TEST_F(Fragments, PropertiesOfEachKindOfNode) {
    struct Case {
        std::uint64_t id;
        long control_type;
        std::wstring name;
        long live;
        bool focused;
        bool focusable;
    };
    const Case cases[] = {
        {kWindowId, uia::kWindowControl, L"Orlune", 0, false, false},
        {kButtonId, uia::kButtonControl, L"Entrer dans Orlune", 0, true, true},
        {kInputLabelId, uia::kTextControl, L"Saisie :", 0, false, false},
        {kInputId, uia::kEditControl, L"Saisie :", 0, false, true},
        {kJournalId, uia::kDocumentControl, L"Journal des messages", 0, false, true},
        // A live slot is read by its text.
        {kPoliteId, uia::kTextControl, L"Une cloche sonne.", 1, false, false},
        {kAssertiveId, uia::kTextControl, L"", 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Each node is reached by navigation from the root, so these cases also exercise the
        // sibling order that `node` assumes.
        auto n = node(c.id);
        ASSERT_TRUE(n);
        EXPECT_EQ(long_property(n.get(), uia::kControlTypeProperty), c.control_type);
        EXPECT_EQ(string_property(n.get(), uia::kNameProperty), c.name);
        EXPECT_EQ(long_property(n.get(), uia::kLiveSettingProperty), c.live);
        EXPECT_EQ(bool_property(n.get(), uia::kHasKeyboardFocusProperty), c.focused);
        EXPECT_EQ(bool_property(n.get(), uia::kIsKeyboardFocusableProperty), c.focusable);
    }
    // A row of the journal is read by its own line.
    auto journal = node(kJournalId).as<IRawElementProviderFragment>(__uuidof(IRawElementProviderFragment));
    // The journal's last child is its last row, whose name is the journal's final line.
    Ref<IRawElementProviderFragment> row;
    ASSERT_EQ(journal->Navigate(NavigateDirection_LastChild, row.put()), S_OK);
    auto row_simple = row.as<IRawElementProviderSimple>(__uuidof(IRawElementProviderSimple));
    EXPECT_EQ(string_property(row_simple.get(), uia::kNameProperty), L"« Où vas-tu ? » demanda-t-il…");
}

// LabeledBy comes back as a VT_UNKNOWN. It is queried for the simple provider so its id can be
// compared with the label's.
TEST_F(Fragments, InputFieldIsLabelledAndHasItsValue) {
    auto input = node(kInputId);
    Variant label;
    ASSERT_EQ(input->GetPropertyValue(uia::kLabeledByProperty, &label.v), S_OK);
    ASSERT_EQ(label.v.vt, VT_UNKNOWN);
    Ref<IRawElementProviderSimple> label_node;
    ASSERT_EQ(label.v.punkVal->QueryInterface(__uuidof(IRawElementProviderSimple),
                                              reinterpret_cast<void**>(label_node.put())),
              S_OK);
    EXPECT_EQ(id_of(label_node.get()), kInputLabelId);

    // The Value property and the Value pattern below must report the same text.
    EXPECT_EQ(string_property(input.get(), uia::kValueValueProperty), L"ouvrir la porte");
    Ref<IUnknown> pattern;
    ASSERT_EQ(input->GetPatternProvider(uia::kValuePattern, pattern.put()), S_OK);
    // The pattern is reached through the project's own interface and IID, not through a Windows
    // SDK declaration.
    auto value = pattern.as<uia::IValueProviderOwn>(uia::kIidValueProvider);
    ASSERT_TRUE(value);
    BSTR text = nullptr;
    ASSERT_EQ(value->get_Value(&text), S_OK);
    EXPECT_EQ(take(text), L"ouvrir la porte");
    BOOL read_only = TRUE;
    ASSERT_EQ(value->get_IsReadOnly(&read_only), S_OK);
    EXPECT_FALSE(read_only);
    // Although the field reports that it is not read-only, SetValue through UI Automation is
    // answered with kNotSupported.
    EXPECT_EQ(value->SetValue(L"nord"), uia::kNotSupported);
    EXPECT_EQ(bool_property(input.get(), uia::kIsPasswordProperty), false);
}

// A masked field gives clients neither its text nor a caret: the value is emptied and the caret
// dropped before publishing.
TEST_F(Fragments, MaskedInputFieldIsAPasswordFieldWithNothingToRead) {
    A11yTree masked = sample_tree();
    A11yNode& input = node_of(masked, kInputId);
    input.masked = true;
    input.value = "";
    input.caret.reset();
    tree.publish(masked);
    auto field = node(kInputId);
    EXPECT_EQ(bool_property(field.get(), uia::kIsPasswordProperty), true);
    EXPECT_EQ(string_property(field.get(), uia::kValueValueProperty), L"");
}

// Each node kind offers only the patterns listed as true here.
TEST_F(Fragments, PatternsBelongToTheirKindOfNode) {
    struct Case {
        std::uint64_t id;
        PATTERNID pattern;
        bool offered;
    };
    const Case cases[] = {
        {kInputId, uia::kValuePattern, true},    {kInputId, uia::kTextPattern, true},
        {kJournalId, uia::kTextPattern, true},   {kJournalId, uia::kValuePattern, false},
        {kButtonId, uia::kTextPattern, false},   {kButtonId, uia::kValuePattern, false},
        {kPoliteId, uia::kTextPattern, false},   {kWindowId, uia::kValuePattern, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " pattern " << c.pattern);
        Ref<IUnknown> pattern;
        // A pattern a node does not offer is still answered with S_OK, but with an empty pointer.
        ASSERT_EQ(node(c.id)->GetPatternProvider(c.pattern, pattern.put()), S_OK);
        EXPECT_EQ(static_cast<bool>(pattern), c.offered);
    }
}

// The journal's provider is taken before the journal is removed, and the Ref keeps it alive after
// the node is gone.
TEST_F(Fragments, AFragmentWhoseNodeWentAwaySaysSo) {
    auto journal = node(kJournalId);
    A11yTree smaller = sample_tree();
    // Removes the journal together with its rows, the nodes whose parent is the journal.
    std::erase_if(smaller.nodes, [](const A11yNode& n) { return n.id == kJournalId || n.parent == kJournalId; });
    tree.publish(smaller);
    Variant name;
    // A stale provider fails both property reads and navigation with kElementNotAvailable instead
    // of answering from old data.
    EXPECT_EQ(journal->GetPropertyValue(uia::kNameProperty, &name.v), uia::kElementNotAvailable);
    Ref<IRawElementProviderFragment> next;
    EXPECT_EQ(journal.as<IRawElementProviderFragment>(__uuidof(IRawElementProviderFragment))
                  ->Navigate(NavigateDirection_NextSibling, next.put()),
              uia::kElementNotAvailable);
}

// Publishes a tree with no focus at all; the button must still stop reporting keyboard focus.
TEST_F(Fragments, FocusLeavingEveryNodeIsSeenThoughNothingIsAnnounced) {
    A11yTree unfocused = sample_tree();
    node_of(unfocused, kButtonId).focused = false;
    unfocused.focus.reset();
    tree.publish(unfocused);
    EXPECT_EQ(bool_property(node(kButtonId).get(), uia::kHasKeyboardFocusProperty), false);
}

TEST_F(Fragments, BoundsFollowTheWindow) {
    // Moves the window on screen, so the client origin is no longer where it was when the tree was
    // first published.
    SetWindowPos(window.hwnd(), nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    A11yTree moved = sample_tree();
    node_of(moved, kButtonId).bounds = {12, 14, 200, 40};
    tree.publish(moved);  // bounds alone: no event, but a new place
    POINT origin{0, 0};
    ClientToScreen(window.hwnd(), &origin);
    UiaRect rect{};
    auto button = node(kButtonId).as<IRawElementProviderFragment>(__uuidof(IRawElementProviderFragment));
    ASSERT_EQ(button->get_BoundingRectangle(&rect), S_OK);
    // Node bounds are client-relative and reported in screen coordinates. For example, left is
    // origin.x + 12.
    EXPECT_EQ(rect.left, origin.x + 12);
    EXPECT_EQ(rect.top, origin.y + 14);
    EXPECT_EQ(rect.width, 200);

    auto fragment_root = root.as<IRawElementProviderFragmentRoot>(__uuidof(IRawElementProviderFragmentRoot));
    Ref<IRawElementProviderFragment> hit;
    // The point (20, 30) in client terms lies inside the button's new box, which runs from 12 to
    // 212 across and starts 14 down.
    ASSERT_EQ(fragment_root->ElementProviderFromPoint(origin.x + 20, origin.y + 30, hit.put()), S_OK);
    ASSERT_TRUE(hit);
    EXPECT_EQ(id_of(hit.as<IRawElementProviderSimple>(__uuidof(IRawElementProviderSimple)).get()), kButtonId);
    // A change of bounds alone, with focus unchanged, raises nothing.
    EXPECT_TRUE(g_raised.empty());
}

// Changes several kinds of state in one publish, so the expected log fixes both what is raised and
// the order it is raised in.
TEST_F(Fragments, EventsFollowWhatChanged) {
    A11yTree next = sample_tree();
    node_of(next, kButtonId).focused = false;
    node_of(next, kInputId).focused = true;
    next.focus = kInputId;
    node_of(next, kInputId).value = "ouvrir la porte nord";
    node_of(next, kInputId).caret = A11yCaret{20, 20};
    node_of(next, kJournalId).caret = A11yCaret{3, 9};
    node_of(next, kAssertiveId).value = "Alerte : incendie !";
    node_of(next, kPoliteId).value = "";  // clearing a slot says nothing
    node_of(next, kButtonId).label = "Entrer";
    tree.publish(next);
    // The order is: property changes, then text changes, then live regions, then focus, then caret
    // moves. The journal's caret move raises TextSelectionChanged even though its text stayed the
    // same.
    const std::vector<Raised> expected = {
        {kButtonId, 0, uia::kNameProperty},
        {kInputId, 0, uia::kValueValueProperty},
        {kInputId, uia::kTextChangedEvent, std::nullopt},
        {kAssertiveId, uia::kLiveRegionChangedEvent, std::nullopt},
        {kInputId, uia::kFocusChangedEvent, std::nullopt},
        {kInputId, uia::kTextSelectionChangedEvent, std::nullopt},
        {kJournalId, uia::kTextSelectionChangedEvent, std::nullopt},
    };
    EXPECT_EQ(g_raised, expected);

    // The same tree again raises nothing; nor does anything while nobody listens.
    g_raised.clear();
    // Publishing the identical tree again is compared against what was last published and raises
    // nothing.
    tree.publish(next);
    g_listening = false;
    // This publish reverts the input's value while nobody listens, so it raises nothing, yet the
    // new state is still stored.
    tree.publish(sample_tree());
    EXPECT_TRUE(g_raised.empty());
    // What changed while nobody listened is still what the fragments show.
    EXPECT_EQ(string_property(node(kInputId).get(), uia::kValueValueProperty), L"ouvrir la porte");
}

// Both slots change in one publish, and each raises its own LiveRegionChanged, polite first.
TEST_F(Fragments, EachLiveSlotAnnouncesItsNewText) {
    A11yTree next = sample_tree();
    node_of(next, kPoliteId).value = "Il pleut.";
    node_of(next, kAssertiveId).value = "Vous mourez.";
    tree.publish(next);
    const std::vector<Raised> expected = {
        {kPoliteId, uia::kLiveRegionChangedEvent, std::nullopt},
        {kAssertiveId, uia::kLiveRegionChangedEvent, std::nullopt},
    };
    EXPECT_EQ(g_raised, expected);
    // The event's reader finds the new text as the slot's name.
    EXPECT_EQ(string_property(node(kAssertiveId).get(), uia::kNameProperty), L"Vous mourez.");
}


// The legal notice's toggle and the book's chapter list, after the sample
// window's own children.
constexpr std::uint64_t kToggleId = 8;
// The list's two items take ids 10 and 11.
constexpr std::uint64_t kListId = 9;
constexpr std::uint64_t kFirstItemId = 10;

// The sample tree plus a collapsed toggle and a two-item list whose first item is selected. These
// flags are what give the nodes their ExpandCollapse and SelectionItem patterns.
A11yTree tree_with_states() {
    A11yTree tree = sample_tree();
    A11yNode toggle = a11y_node(kToggleId, kWindowId, A11yRole::Button, "Mentions légales");
    toggle.expanded = false;
    tree.add(toggle);
    tree.add(a11y_node(kListId, kWindowId, A11yRole::List, "Chapitres"));
    for (std::uint64_t i = 0; i < 2; ++i) {
        const char* title = i == 0 ? "I. La cité" : "II. Les guildes";
        A11yNode item = a11y_node(kFirstItemId + i, kListId, A11yRole::ListItem, title);
        item.selected = i == 0;
        tree.add(item);
    }
    return tree;
}

TEST_F(Fragments, AToggleAndAListTellTheirStateAndEveryChangeOfIt) {
    // Publishing the larger tree announces the added nodes; those announcements are cleared so
    // only the later state changes are checked.
    tree.publish(tree_with_states());
    g_raised.clear();
    // FirstChild plus five NextSibling steps reaches the assertive slot, the sixth child, and
    // `steps` more go past it. For example, steps = 2 gives an eight-step path that ends on the
    // list.
    const auto after_assertive = [this](int steps) {
        std::vector<NavigateDirection> path(1 + 5 + steps, NavigateDirection_NextSibling);
        path[0] = NavigateDirection_FirstChild;
        return walk(path).as<IRawElementProviderSimple>(__uuidof(IRawElementProviderSimple));
    };
    auto toggle = after_assertive(1);
    auto list = after_assertive(2);
    ASSERT_TRUE(toggle && list);
    // The list's first child is the first item, kFirstItemId.
    Ref<IRawElementProviderFragment> first_fragment;
    ASSERT_EQ(list.as<IRawElementProviderFragment>(__uuidof(IRawElementProviderFragment))
                  ->Navigate(NavigateDirection_FirstChild, first_fragment.put()),
              S_OK);
    auto first = first_fragment.as<IRawElementProviderSimple>(__uuidof(IRawElementProviderSimple));
    ASSERT_TRUE(first);

    auto button = node(kButtonId);
    // Each pattern only where its state is.
    struct Case {
        IRawElementProviderSimple* node;
        PATTERNID pattern;
        bool offered;
    };
    const Case cases[] = {
        {toggle.get(), uia::kExpandCollapsePattern, true}, {toggle.get(), uia::kSelectionItemPattern, false},
        {first.get(), uia::kSelectionItemPattern, true},   {first.get(), uia::kExpandCollapsePattern, false},
        {list.get(), uia::kSelectionItemPattern, false},   {button.get(), uia::kExpandCollapsePattern, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << id_of(c.node) << " pattern " << c.pattern);
        Ref<IUnknown> pattern;
        ASSERT_EQ(c.node->GetPatternProvider(c.pattern, pattern.put()), S_OK);
        EXPECT_EQ(static_cast<bool>(pattern), c.offered);
    }
    EXPECT_EQ(long_property(toggle.get(), uia::kExpandCollapseStateProperty), uia::kCollapsed);
    EXPECT_EQ(bool_property(first.get(), uia::kSelectionItemIsSelectedProperty), true);
    // The selection item interface is queried straight from the item's simple provider.
    auto item = first.as<uia::ISelectionItemProviderOwn>(uia::kIidSelectionItemProvider);
    ASSERT_TRUE(item);
    Ref<IRawElementProviderSimple> container;
    // The selection container of an item is its list.
    ASSERT_EQ(item->get_SelectionContainer(container.put()), S_OK);
    ASSERT_TRUE(container);
    EXPECT_EQ(id_of(container.get()), kListId);

    // The toggle opens and the choice moves down with the keyboard.
    A11yTree next = tree_with_states();
    node_of(next, kToggleId).expanded = true;
    node_of(next, kFirstItemId).selected = false;
    node_of(next, kFirstItemId + 1).selected = true;
    node_of(next, kButtonId).focused = false;
    node_of(next, kFirstItemId + 1).focused = true;
    next.focus = kFirstItemId + 1;
    tree.publish(next);
    // Expected order: the expand state change, then both SelectionItemIsSelected changes (old item
    // first, new item second), then ElementSelected on the new item, then the focus change.
    const std::vector<Raised> expected = {
        {kToggleId, 0, uia::kExpandCollapseStateProperty},
        {kFirstItemId, 0, uia::kSelectionItemIsSelectedProperty},
        {kFirstItemId + 1, 0, uia::kSelectionItemIsSelectedProperty},
        {kFirstItemId + 1, uia::kElementSelectedEvent, std::nullopt},
        {kFirstItemId + 1, uia::kFocusChangedEvent, std::nullopt},
    };
    EXPECT_EQ(g_raised, expected);
    // The toggle and item providers were obtained before this publish, and they report the new
    // state.
    auto expand = toggle.as<uia::IExpandCollapseProviderOwn>(uia::kIidExpandCollapseProvider);
    ASSERT_TRUE(expand);
    int state = -1;
    ASSERT_EQ(expand->get_ExpandCollapseState(&state), S_OK);
    EXPECT_EQ(state, uia::kExpanded);
    BOOL selected = TRUE;
    ASSERT_EQ(item->get_IsSelected(&selected), S_OK);
    EXPECT_FALSE(selected);
}

std::vector<std::optional<std::uint64_t>> g_returned;  // root ids handed to UI Automation; nullopt: a release

// Returns 4242, a marker the test looks for in SendMessageW's result to tell whether the bridge
// answered the request.
LRESULT WINAPI record_return(HWND, WPARAM, LPARAM, IRawElementProviderSimple* provider) {
    g_returned.push_back(provider ? std::optional(id_of(provider)) : std::nullopt);
    return 4242;
}

TEST(WindowBridge, AnswersUiAutomationsRequestWithTheRootAndLetsGoWhenDropped) {
    g_returned.clear();
    TestWindow window;
    uia::UiaApi api = recording_api();
    api.return_provider = record_return;
    // The bridge wraps the window's handling of WM_GETOBJECT; a second bridge on the same window
    // is refused.
    auto bridge = uia::start_uia_bridge(window.hwnd(), api);
    ASSERT_TRUE(bridge);
    EXPECT_FALSE(uia::start_uia_bridge(window.hwnd(), api)) << "one window, one bridge";

    // Nothing published yet: the window answers as it did before.
    const auto root_request = static_cast<LPARAM>(static_cast<DWORD>(uia::kRootObjectId));
    // Before any tree is published, the bridge passes the request on rather than answering it.
    EXPECT_NE(SendMessageW(window.hwnd(), WM_GETOBJECT, 0, root_request), 4242);
    bridge->publish(sample_tree());
    // The object id arrives zero- or sign-extended depending on the sender.
    EXPECT_EQ(SendMessageW(window.hwnd(), WM_GETOBJECT, 0, root_request), 4242);
    EXPECT_EQ(SendMessageW(window.hwnd(), WM_GETOBJECT, 0, static_cast<LPARAM>(uia::kRootObjectId)), 4242);
    // Other accessibility requests are not UI Automation's.
    EXPECT_NE(SendMessageW(window.hwnd(), WM_GETOBJECT, 0, static_cast<LPARAM>(static_cast<DWORD>(OBJID_CLIENT))),
              4242);
    // Dropping the bridge hands back a null provider, which is recorded as nullopt.
    bridge.reset();
    // Two answers with the root, one for each form of the id, then one release.
    const std::vector<std::optional<std::uint64_t>> expected = {kWindowId, kWindowId, std::nullopt};
    EXPECT_EQ(g_returned, expected);
    // The window is itself again.
    EXPECT_NE(SendMessageW(window.hwnd(), WM_GETOBJECT, 0, root_request), 4242);
}

}  // namespace
}  // namespace orlune::uia_test
