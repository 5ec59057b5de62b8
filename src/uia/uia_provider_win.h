#pragma once
// src/uia: the UI Automation provider of the window, on Windows. One
// fragment per node of the published accessibility tree, the Value and Text
// patterns of its text fields, and the events raised when a new tree is
// published.
//   uia_fragment_win.h     the fragment (Node) and the tree it reads
//   uia_provider_win.cpp   its properties, navigation and state patterns
//   uia_text_win.cpp       the Text pattern and its ranges
//   uia_publish_win.cpp    a new tree handed to the fragments, and its events
//   uia_window_win.cpp     UIAutomationCore loaded, and the window procedure
//                          that hands the root out
//   uia_bridge_win.cpp     the bridge started from the SDL window
// Keeping the window procedure apart lets the provider be driven without
// UIAutomationCore.
#include <windows.h>

#include <ole2.h>
#include <oleauto.h>
#include <uiautomationcore.h>

#include <memory>
#include <optional>

#include "app/a11y/a11y_bridge.h"
#include "app/a11y/a11y_tree.h"

namespace orlune::uia {

// MinGW's headers stop short of these (and its uiautomationcoreapi.h is not
// valid C++).
constexpr long kRootObjectId = -25;  // UiaRootObjectId
constexpr int kAppendRuntimeId = 3;
constexpr HRESULT kElementNotAvailable = static_cast<HRESULT>(0x80040201);
constexpr HRESULT kNotSupported = static_cast<HRESULT>(0x80040204);
constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x80131509);

struct UiaPoint {
    double x;
    double y;
};

constexpr PROPERTYID kRuntimeIdProperty = 30000;
constexpr PROPERTYID kBoundingRectangleProperty = 30001;
constexpr PROPERTYID kControlTypeProperty = 30003;
constexpr PROPERTYID kNameProperty = 30005;
constexpr PROPERTYID kHasKeyboardFocusProperty = 30008;
constexpr PROPERTYID kIsKeyboardFocusableProperty = 30009;
constexpr PROPERTYID kIsEnabledProperty = 30010;
constexpr PROPERTYID kAutomationIdProperty = 30011;
constexpr PROPERTYID kIsControlElementProperty = 30016;
constexpr PROPERTYID kIsContentElementProperty = 30017;
constexpr PROPERTYID kLabeledByProperty = 30018;
constexpr PROPERTYID kIsPasswordProperty = 30019;
constexpr PROPERTYID kFrameworkIdProperty = 30024;
constexpr PROPERTYID kValueValueProperty = 30045;
constexpr PROPERTYID kValueIsReadOnlyProperty = 30046;
constexpr PROPERTYID kLiveSettingProperty = 30135;
constexpr PROPERTYID kSelectionItemIsSelectedProperty = 30079;
constexpr PROPERTYID kSelectionItemSelectionContainerProperty = 30080;
constexpr PROPERTYID kExpandCollapseStateProperty = 30070;

constexpr PATTERNID kValuePattern = 10002;
constexpr PATTERNID kExpandCollapsePattern = 10005;
constexpr PATTERNID kSelectionItemPattern = 10010;
constexpr PATTERNID kTextPattern = 10014;

constexpr EVENTID kTextSelectionChangedEvent = 20014;
constexpr EVENTID kTextChangedEvent = 20015;
constexpr EVENTID kFocusChangedEvent = 20005;
constexpr EVENTID kLiveRegionChangedEvent = 20024;
constexpr EVENTID kElementSelectedEvent = 20012;

// ExpandCollapseState
constexpr int kCollapsed = 0;
constexpr int kExpanded = 1;

constexpr long kButtonControl = 50000;
constexpr long kListItemControl = 50007;
constexpr long kListControl = 50008;
constexpr long kEditControl = 50004;
constexpr long kTextControl = 50020;
constexpr long kGroupControl = 50026;
constexpr long kDocumentControl = 50030;
constexpr long kWindowControl = 50032;

constexpr TEXTATTRIBUTEID kIsReadOnlyAttribute = 40015;

constexpr int kUnitCharacter = 0;
constexpr int kUnitFormat = 1;
constexpr int kUnitWord = 2;
constexpr int kUnitLine = 3;
constexpr int kUnitParagraph = 4;
constexpr int kUnitPage = 5;
constexpr int kUnitDocument = 6;
constexpr int kEndpointStart = 0;
constexpr int kEndpointEnd = 1;

// Value and Text patterns, laid out as in UIAutomationCore.idl.
struct ITextRangeProviderOwn;
MIDL_INTERFACE("c7935180-6fb3-4201-b174-7df73adbf64a")
IValueProviderOwn : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR val) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR * out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL * out) = 0;
};
inline constexpr IID kIidValueProvider = {0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};

MIDL_INTERFACE("5347ad7b-c355-46f8-aff5-909033582f63")
ITextRangeProviderOwn : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Clone(ITextRangeProviderOwn * *out) = 0;
    virtual HRESULT STDMETHODCALLTYPE Compare(ITextRangeProviderOwn * range, BOOL * out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(int endpoint, ITextRangeProviderOwn* target, int target_endpoint,
                                                       int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(int unit) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID id, VARIANT val, BOOL backward,
                                                    ITextRangeProviderOwn** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignore_case,
                                               ITextRangeProviderOwn** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID id, VARIANT * out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY * *out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple * *out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetText(int max_length, BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE Move(int unit, int count, int* moved) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(int endpoint, int unit, int count, int* moved) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByRange(int endpoint, ITextRangeProviderOwn* target,
                                                          int target_endpoint) = 0;
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL align_top) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY * *out) = 0;
};
inline constexpr IID kIidTextRangeProvider = {0x5347ad7b, 0xc355, 0x46f8, {0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58, 0x2f, 0x63}};

MIDL_INTERFACE("3589c92c-63f3-4367-99bb-ada653b77cf2")
ITextProviderOwn : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY * *out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY * *out) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple * child, ITextRangeProviderOwn * *out) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(UiaPoint point, ITextRangeProviderOwn * *out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProviderOwn * *out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(int* out) = 0;
};
inline constexpr IID kIidTextProvider = {0x3589c92c, 0x63f3, 0x4367, {0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c, 0xf2}};

// The state patterns: a toggle that shows more, and a list item that is
// the chosen one.
MIDL_INTERFACE("d847d3a5-cab0-4a98-8c32-ecb45c59ad24")
IExpandCollapseProviderOwn : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Expand() = 0;
    virtual HRESULT STDMETHODCALLTYPE Collapse() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ExpandCollapseState(int* out) = 0;
};
inline constexpr IID kIidExpandCollapseProvider = {0xd847d3a5, 0xcab0, 0x4a98, {0x8c, 0x32, 0xec, 0xb4, 0x5c, 0x59, 0xad, 0x24}};

MIDL_INTERFACE("2acad808-b2d4-452d-a407-91ff1ad167b2")
ISelectionItemProviderOwn : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL * out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple * *out) = 0;
};
inline constexpr IID kIidSelectionItemProvider = {0x2acad808, 0xb2d4, 0x452d, {0xa4, 0x07, 0x91, 0xff, 0x1a, 0xd1, 0x67, 0xb2}};

// The UIAutomationCore functions the provider calls, loaded at run time:
// MinGW has no import library for it. Only return_provider and raise_event
// are required.
struct UiaApi {
    LRESULT(WINAPI* return_provider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) = nullptr;
    HRESULT(WINAPI* host_provider)(HWND, IRawElementProviderSimple**) = nullptr;
    HRESULT(WINAPI* raise_event)(IRawElementProviderSimple*, EVENTID) = nullptr;
    HRESULT(WINAPI* raise_property)(IRawElementProviderSimple*, PROPERTYID, VARIANT, VARIANT) = nullptr;
    BOOL(WINAPI* listening)() = nullptr;
    HRESULT(WINAPI* not_supported)(IUnknown**) = nullptr;
};

// From the system folder only, never from beside the program. Absent when
// the system has no UI Automation or lacks one of the required functions.
std::optional<UiaApi> load_uia_api();

struct SharedTree;

// The published tree and the fragments that read it. publish() runs on the
// GUI thread; the fragments answer on UI Automation's threads and may
// outlive this object.
class UiaTree {
public:
    UiaTree(HWND hwnd, UiaApi api);
    ~UiaTree();
    UiaTree(const UiaTree&) = delete;
    UiaTree& operator=(const UiaTree&) = delete;

    // Hands the fragments what changed since the last tree and raises the
    // events for it. take() keeps the frame's nodes and leaves the last
    // frame's in `tree`; publish() takes a copy.
    void take(A11yTree& tree);
    void publish(const A11yTree& tree);
    // A new reference to the fragment of the tree's root, or null while
    // there is none.
    IRawElementProviderSimple* root_provider() const;

private:
    std::shared_ptr<SharedTree> shared_;
    A11yTree last_;  // GUI thread
};

// The bridge that answers WM_GETOBJECT on `hwnd` with the root fragment.
std::unique_ptr<A11yBridge> start_uia_bridge(HWND hwnd, UiaApi api);

}  // namespace orlune::uia
