// UI Automation provider for the window. WM_GETOBJECT is answered with the
// window node as fragment root; every node of the frame's tree is a
// fragment. UI Automation calls in on its own threads, so the published tree
// sits behind a lock. UIAutomationCore.dll is loaded at run time: MinGW has
// no import library for it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <ole2.h>
#include <oleauto.h>
#include <uiautomationcore.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <spdlog/spdlog.h>

#include "a11y_bridge.h"
#include "app/a11y/a11y_text_units.h"
#include "app/a11y/a11y_tree.h"
#include "app/a11y/tree_diff.h"
#include "common/text.h"

namespace orlune {
namespace {

// MinGW's headers stop short of these (and its uiautomationcoreapi.h is
// not valid C++).
constexpr long UiaRootObjectId = -25;
// Marker that makes UI Automation prefix the window's own runtime id to the two id halves that
// GetRuntimeId appends.
constexpr int UiaAppendRuntimeId = 3;
constexpr HRESULT UIA_E_ELEMENTNOTAVAILABLE = static_cast<HRESULT>(0x80040201);
constexpr HRESULT UIA_E_NOTSUPPORTED = static_cast<HRESULT>(0x80040204);
constexpr HRESULT UIA_E_INVALIDOPERATION = static_cast<HRESULT>(0x80131509);
struct UiaPoint {
    double x;
    double y;
};
// Property, pattern, event and control-type ids used below, named as UI Automation names them;
// they must match the numbers UI Automation passes in and expects back.
constexpr PROPERTYID kControlType = 30003;
constexpr PROPERTYID kName = 30005;
constexpr PROPERTYID kHasKeyboardFocus = 30008;
constexpr PROPERTYID kIsKeyboardFocusable = 30009;
constexpr PROPERTYID kIsEnabled = 30010;
constexpr PROPERTYID kAutomationId = 30011;
constexpr PROPERTYID kIsControlElement = 30016;
constexpr PROPERTYID kIsContentElement = 30017;
constexpr PROPERTYID kLabeledBy = 30018;
constexpr PROPERTYID kFrameworkId = 30024;
constexpr PROPERTYID kValueValue = 30045;
constexpr PROPERTYID kLiveSetting = 30135;
constexpr PATTERNID kValuePattern = 10002;
constexpr PATTERNID kTextPattern = 10014;
constexpr EVENTID kFocusChanged = 20005;
constexpr EVENTID kLiveRegionChanged = 20024;
constexpr EVENTID kTextChanged = 20015;
constexpr EVENTID kTextSelectionChanged = 20014;
constexpr long kButton = 50000;
constexpr long kEdit = 50004;
constexpr long kText = 50020;
constexpr long kGroup = 50026;
constexpr long kDocument = 50030;
constexpr long kWindow = 50032;
// Text unit numbers as UI Automation passes them. Any unit above kTextUnitParagraph is treated as
// the whole text by ExpandToEnclosingUnit, Move and step.
constexpr int kTextUnitCharacter = 0;
constexpr int kTextUnitWord = 2;
constexpr int kTextUnitLine = 3;
constexpr int kTextUnitParagraph = 4;
constexpr int kEndpointStart = 0;

// Text and Value patterns, laid out as in UIAutomationCore.idl.
struct ITextRangeProviderOwn;
// The method order is the vtable order UI Automation calls through, so methods must not be
// reordered, added or removed here.
MIDL_INTERFACE("c7935180-6fb3-4201-b174-7df73adbf64a")
IValueProviderOwn : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR val) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR * out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL * out) = 0;
};
// Must equal the MIDL_INTERFACE id above; QueryInterface compares against this constant, not
// against __uuidof.
const IID kIidValue = {0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};

// Same vtable rule as IValueProviderOwn: the order of these methods is the calling contract.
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
const IID kIidTextRange = {0x5347ad7b, 0xc355, 0x46f8, {0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58, 0x2f, 0x63}};

MIDL_INTERFACE("3589c92c-63f3-4367-99bb-ada653b77cf2")
ITextProviderOwn : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY * *out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY * *out) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple * child, ITextRangeProviderOwn * *out) = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(UiaPoint point, ITextRangeProviderOwn * *out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProviderOwn * *out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(int* out) = 0;
};
const IID kIidText = {0x3589c92c, 0x63f3, 0x4367, {0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c, 0xf2}};

using ReturnProviderFn = LRESULT(WINAPI*)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*);
using HostProviderFn = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
using RaiseEventFn = HRESULT(WINAPI*)(IRawElementProviderSimple*, EVENTID);
using RaisePropertyFn = HRESULT(WINAPI*)(IRawElementProviderSimple*, PROPERTYID, VARIANT, VARIANT);
using ListeningFn = BOOL(WINAPI*)();

// Entry points read from UIAutomationCore.dll at run time. Any of them may be null;
// start_a11y_bridge refuses to start without return_provider and raise_event, and every other use
// checks its pointer first.
struct UiaApi {
    ReturnProviderFn return_provider = nullptr;
    HostProviderFn host_provider = nullptr;
    RaiseEventFn raise_event = nullptr;
    RaisePropertyFn raise_property = nullptr;
    ListeningFn listening = nullptr;
};

// Two passes: the first asks for the UTF-16 length, the second fills a buffer of exactly that
// size. Empty input returns early because a zero-length conversion reports failure rather than
// zero characters.
std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// The length is passed explicitly, so embedded NULs survive. The caller owns the returned BSTR and
// must free it, or hand it to a VARIANT that is cleared.
BSTR bstr(std::string_view text) {
    const auto w = wide(text);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

// The tree as published, shared by the GUI thread and UI Automation's.
struct Shared {
    // Guards tree, index and children. It is not recursive, so no method may call is_root, role or
    // another locking helper while holding it.
    std::mutex mutex;
    A11yTree tree;
    // Node id to its position in tree.nodes; valid only until the next rebuild, so positions must
    // never be kept across a publish.
    std::unordered_map<std::uint64_t, std::size_t> index;
    // Parent id to child ids in the order the nodes appear in tree.nodes; Navigate takes first,
    // last and sibling order from it.
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> children;
    // Set once by UiaBridge's constructor before the window is subclassed, so UI Automation
    // threads read it and api without the lock.
    HWND hwnd = nullptr;
    UiaApi api;

    // Must run, under the lock, after every assignment to tree; otherwise index would point at
    // stale positions.
    void rebuild() {
        index.clear();
        children.clear();
        for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
            index[tree.nodes[i].id] = i;
            if (tree.nodes[i].parent) children[*tree.nodes[i].parent].push_back(tree.nodes[i].id);
        }
    }
    const A11yNode* find(std::uint64_t id) const {
        auto it = index.find(id);
        return it == index.end() ? nullptr : &tree.nodes[it->second];
    }
    // The first parentless node is the root; the scan is linear and repeated on every call, so
    // callers copy the result out of the lock.
    std::optional<std::uint64_t> root() const {
        for (const auto& node : tree.nodes) {
            if (!node.parent) return node.id;
        }
        return std::nullopt;
    }
};

class Node;
Node* make_node(const std::shared_ptr<Shared>& shared, std::uint64_t id);

template <typename T>
HRESULT out_node(const std::shared_ptr<Shared>& shared, std::optional<std::uint64_t> id, T** out) {
    *out = nullptr;
    if (!id) return S_OK;
    *out = reinterpret_cast<T*>(make_node(shared, *id));
    return S_OK;
}

class TextRange;

// One fragment per node; a fresh object per request, named by the node's id.
class Node final : public IRawElementProviderSimple,
                   public IRawElementProviderFragment,
                   public IRawElementProviderFragmentRoot,
                   public IValueProviderOwn,
                   public ITextProviderOwn {
public:
    Node(std::shared_ptr<Shared> shared, std::uint64_t id) : shared_(std::move(shared)), id_(id) {}
    std::uint64_t id() const { return id_; }
    const std::shared_ptr<Shared>& shared() const { return shared_; }

    // IUnknown
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // The count is atomic because UI Automation threads and the GUI thread add and drop references
    // concurrently; the last Release deletes the node.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        *out = nullptr;
        // Root and role are looked up at the moment of the query, so the same object can lose its
        // Value or Text interface after a republish changes or removes its node.
        if (riid == IID_IUnknown || riid == __uuidof(IRawElementProviderSimple)) {
            *out = static_cast<IRawElementProviderSimple*>(this);
        } else if (riid == __uuidof(IRawElementProviderFragment)) {
            *out = static_cast<IRawElementProviderFragment*>(this);
        } else if (riid == __uuidof(IRawElementProviderFragmentRoot) && is_root()) {
            *out = static_cast<IRawElementProviderFragmentRoot*>(this);
        } else if (riid == kIidValue && role() == A11yRole::TextInput) {
            *out = static_cast<IValueProviderOwn*>(this);
        } else if (riid == kIidText && role() == A11yRole::MultilineText) {
            *out = static_cast<ITextProviderOwn*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* out) override {
        *out = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider | ProviderOptions_UseComThreading);
        return S_OK;
    }
    // An unsupported pattern is answered with S_OK and a null provider, which tells UI Automation
    // the element lacks it, rather than with an error.
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override {
        *out = nullptr;
        if (pattern == kValuePattern && role() == A11yRole::TextInput) {
            *out = static_cast<IValueProviderOwn*>(this);
        } else if (pattern == kTextPattern && role() == A11yRole::MultilineText) {
            *out = static_cast<ITextProviderOwn*>(this);
        } else {
            return S_OK;
        }
        AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* out) override;
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
        *out = nullptr;
        // Only the root links to the window's host provider, so UI Automation can merge the
        // window's own properties into the root element.
        if (is_root() && shared_->api.host_provider) return shared_->api.host_provider(shared_->hwnd, out);
        return S_OK;
    }

    // IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction, IRawElementProviderFragment** out) override;
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override {
        *out = nullptr;
        if (is_root()) return S_OK;  // the host window gives the root's
        // The 64-bit id is split into two 32-bit halves; id 5 gives {UiaAppendRuntimeId, 0, 5},
        // and id 0x100000002 gives {UiaAppendRuntimeId, 1, 2}.
        int ids[3] = {UiaAppendRuntimeId, static_cast<int>(id_ >> 32), static_cast<int>(id_ & 0xffffffffu)};
        SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 3);
        if (!array) return E_OUTOFMEMORY;
        for (LONG i = 0; i < 3; ++i) SafeArrayPutElement(array, &i, &ids[i]);
        *out = array;
        return S_OK;
    }
    // Node bounds are in client coordinates and are shifted by the client area's screen origin:
    // client origin (100, 50) and bounds at (10, 20) give a rectangle at (110, 70).
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* out) override {
        std::lock_guard lock(shared_->mutex);
        const A11yNode* node = shared_->find(id_);
        if (!node) return UIA_E_ELEMENTNOTAVAILABLE;
        POINT origin{0, 0};
        ClientToScreen(shared_->hwnd, &origin);
        *out = {origin.x + node->bounds.x, origin.y + node->bounds.y, node->bounds.width, node->bounds.height};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override {
        *out = nullptr;
        return S_OK;
    }
    // Focus is driven by the application's own tree; asking for it through UI Automation changes
    // nothing.
    HRESULT STDMETHODCALLTYPE SetFocus() override { return S_OK; }
    // The root is copied under the lock and the node is made after it is released.
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
        std::optional<std::uint64_t> root;
        {
            std::lock_guard lock(shared_->mutex);
            root = shared_->root();
        }
        return out_node(shared_, root, out);
    }

    // IRawElementProviderFragmentRoot
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double, double, IRawElementProviderFragment** out) override {
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
        std::optional<std::uint64_t> focus;
        {
            std::lock_guard lock(shared_->mutex);
            focus = shared_->tree.focus;
        }
        return out_node(shared_, focus, out);
    }

    // IValueProvider: the input line is typed into, not set from outside.
    HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR) override { return UIA_E_NOTSUPPORTED; }
    // A node without a value reads as an empty string.
    HRESULT STDMETHODCALLTYPE get_Value(BSTR* out) override {
        std::lock_guard lock(shared_->mutex);
        const A11yNode* node = shared_->find(id_);
        if (!node) return UIA_E_ELEMENTNOTAVAILABLE;
        *out = bstr(node->value.value_or(""));
        return S_OK;
    }
    // A node that has left the tree reads as not read-only.
    HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) override {
        std::lock_guard lock(shared_->mutex);
        const A11yNode* node = shared_->find(id_);
        *out = node && node->read_only;
        return S_OK;
    }

    // ITextProvider
    HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** out) override;
    HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** out) override;
    HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple*, ITextRangeProviderOwn** out) override;
    HRESULT STDMETHODCALLTYPE RangeFromPoint(UiaPoint, ITextRangeProviderOwn** out) override;
    HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProviderOwn** out) override;
    // Only a single selection is supported, which is the one range GetSelection returns.
    HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(int* out) override {
        *out = 1;  // single
        return S_OK;
    }

private:
    // Locks on its own, so callers such as QueryInterface must not already hold the mutex.
    bool is_root() {
        std::lock_guard lock(shared_->mutex);
        return shared_->root() == id_;
    }
    // A node that has left the tree reads as a Group, so it offers neither the Value nor the Text
    // pattern.
    A11yRole role() {
        std::lock_guard lock(shared_->mutex);
        const A11yNode* node = shared_->find(id_);
        return node ? node->role : A11yRole::Group;
    }

    std::shared_ptr<Shared> shared_;
    std::uint64_t id_;
    // Starts at one: whoever calls make_node owns that first reference and must release it or pass
    // it on.
    std::atomic<ULONG> refs_{1};
};

Node* make_node(const std::shared_ptr<Shared>& shared, std::uint64_t id) { return new Node(shared, id); }

// Label and TextRun both map to Text; the return after the switch covers a role value outside the
// listed cases.
long control_type(const A11yNode& node) {
    switch (node.role) {
    case A11yRole::Window: return kWindow;
    case A11yRole::Group: return kGroup;
    case A11yRole::Button: return kButton;
    case A11yRole::TextInput: return kEdit;
    case A11yRole::MultilineText: return kDocument;
    case A11yRole::Label:
    case A11yRole::TextRun: return kText;
    }
    return kGroup;
}

// Properties left unhandled keep VT_EMPTY from VariantInit, which UI Automation takes as "use the
// default" for that property.
HRESULT Node::GetPropertyValue(PROPERTYID property, VARIANT* out) {
    VariantInit(out);
    std::optional<std::uint64_t> labelled_by;
    {
        std::lock_guard lock(shared_->mutex);
        const A11yNode* node = shared_->find(id_);
        if (!node) return UIA_E_ELEMENTNOTAVAILABLE;
        // Only buttons, input lines and the journal text take keyboard focus; focus itself comes
        // from tree.focus.
        const bool focusable = node->role == A11yRole::Button || node->role == A11yRole::TextInput ||
                               node->role == A11yRole::MultilineText;
        switch (property) {
        case kControlType:
            out->vt = VT_I4;
            out->lVal = control_type(*node);
            break;
        case kName: {
            // A live node speaks its text: that is its name for UI Automation.
            const std::string& name = node->label.empty() && node->live != A11yLive::Off && node->value
                                          ? *node->value
                                          : node->label;
            // The VARIANT takes the BSTR; UI Automation frees it when it clears the result.
            out->vt = VT_BSTR;
            out->bstrVal = bstr(name);
            break;
        }
        case kAutomationId:
            out->vt = VT_BSTR;
            out->bstrVal = bstr(std::to_string(node->id));
            break;
        case kHasKeyboardFocus:
            out->vt = VT_BOOL;
            out->boolVal = shared_->tree.focus == node->id ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case kIsKeyboardFocusable:
            out->vt = VT_BOOL;
            out->boolVal = focusable ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case kIsEnabled:
        case kIsControlElement:
        case kIsContentElement:
            out->vt = VT_BOOL;
            out->boolVal = VARIANT_TRUE;
            break;
        case kLiveSetting:
            out->vt = VT_I4;
            out->lVal = static_cast<long>(node->live);  // Off 0, Polite 1, Assertive 2
            break;
        // Only input lines answer this; any other role leaves the VARIANT empty.
        case kValueValue:
            if (node->role == A11yRole::TextInput) {
                out->vt = VT_BSTR;
                out->bstrVal = bstr(node->value.value_or(""));
            }
            break;
        case kFrameworkId:
            out->vt = VT_BSTR;
            out->bstrVal = SysAllocString(L"Orlune");
            break;
        // Only the id is copied here; the node is made after the lock is released.
        case kLabeledBy:
            labelled_by = node->labelled_by;
            break;
        default:
            break;
        }
    }
    // The new node's creation reference goes to the caller inside the VARIANT.
    if (labelled_by) {
        out->vt = VT_UNKNOWN;
        out->punkVal = static_cast<IRawElementProviderSimple*>(make_node(shared_, *labelled_by));
    }
    return S_OK;
}

// The target id is chosen under the lock and the node is made outside it; any direction without a
// target, such as the root's parent or a leaf's first child, yields a null element with S_OK.
HRESULT Node::Navigate(NavigateDirection direction, IRawElementProviderFragment** out) {
    std::optional<std::uint64_t> target;
    {
        std::lock_guard lock(shared_->mutex);
        const A11yNode* node = shared_->find(id_);
        if (!node) return UIA_E_ELEMENTNOTAVAILABLE;
        // A node with no children has no entry in children, hence the null result.
        auto kids_of = [&](std::uint64_t id) -> const std::vector<std::uint64_t>* {
            auto it = shared_->children.find(id);
            return it == shared_->children.end() ? nullptr : &it->second;
        };
        switch (direction) {
        case NavigateDirection_Parent: target = node->parent; break;
        case NavigateDirection_FirstChild:
        case NavigateDirection_LastChild:
            if (auto* kids = kids_of(id_); kids && !kids->empty()) {
                target = direction == NavigateDirection_FirstChild ? kids->front() : kids->back();
            }
            break;
        case NavigateDirection_NextSibling:
        case NavigateDirection_PreviousSibling:
            if (node->parent) {
                if (auto* kids = kids_of(*node->parent)) {
                    // Siblings come from the parent's child list: in the list {4, 7, 9}, node 7
                    // has next sibling 9 and previous sibling 4; node 9 has no next sibling.
                    auto it = std::find(kids->begin(), kids->end(), id_);
                    if (direction == NavigateDirection_NextSibling && it + 1 < kids->end()) target = *(it + 1);
                    if (direction == NavigateDirection_PreviousSibling && it != kids->begin()) target = *(it - 1);
                }
            }
            break;
        }
    }
    return out_node(shared_, target, out);
}

// A range of the journal text in characters. Its text is read afresh from
// the published tree at each call, clamped to what is there now.
class TextRange final : public ITextRangeProviderOwn {
public:
    // The range keeps its owner node alive with a reference, dropped in the destructor. Offsets
    // count UTF-32 code points, not UTF-16 units or bytes.
    TextRange(Node* owner, std::size_t start, std::size_t end) : owner_(owner), start_(start), end_(end) {
        owner_->AddRef();
    }
    ~TextRange() { owner_->Release(); }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        *out = nullptr;
        if (riid != IID_IUnknown && riid != kIidTextRange) return E_NOINTERFACE;
        *out = static_cast<ITextRangeProviderOwn*>(this);
        AddRef();
        return S_OK;
    }

    // The copy shares the owner, which it references again through the constructor.
    HRESULT STDMETHODCALLTYPE Clone(ITextRangeProviderOwn** out) override {
        *out = new TextRange(owner_, start_, end_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Compare(ITextRangeProviderOwn* range, BOOL* out) override {
        auto* other = static_cast<TextRange*>(range);
        *out = other->start_ == start_ && other->end_ == end_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CompareEndpoints(int endpoint, ITextRangeProviderOwn* target, int target_endpoint,
                                               int* out) override {
        auto* other = static_cast<TextRange*>(target);
        const auto mine = endpoint == kEndpointStart ? start_ : end_;
        const auto theirs = target_endpoint == kEndpointStart ? other->start_ : other->end_;
        *out = mine < theirs ? -1 : mine > theirs ? 1 : 0;
        return S_OK;
    }
    // Every offset is read after read() has clamped them. Units above paragraph take the whole
    // text; smaller ones take the unit containing the start, with paragraph and format handled as
    // a line by to_unit.
    HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(int unit) override {
        const auto text = read();
        if (unit > kTextUnitParagraph) {
            start_ = 0;
            end_ = text.size();
            return S_OK;
        }
        const auto span = a11y_text_unit_at(text, start_, to_unit(unit));
        start_ = span.start;
        end_ = span.end;
        return S_OK;
    }
    // No attribute or text search: both report nothing found.
    HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID, VARIANT, BOOL, ITextRangeProviderOwn** out) override {
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindText(BSTR, BOOL, BOOL, ITextRangeProviderOwn** out) override {
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID, VARIANT* out) override {
        // Every attribute is the same over the whole text: "not supported".
        VariantInit(out);
        return UiaGetReservedNotSupportedValue_(out);
    }
    // An empty array: no rectangles are reported for any range.
    HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** out) override {
        *out = SafeArrayCreateVector(VT_R8, 0, 0);
        return S_OK;
    }
    // The caller receives a new reference to the owner node.
    HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** out) override {
        owner_->AddRef();
        *out = static_cast<IRawElementProviderSimple*>(owner_);
        return S_OK;
    }
    // A negative max_length means no limit. With start 2, end 10 and max_length 3, characters 2 to
    // 4 are returned; read() has already clamped both offsets, so substr stays inside the text.
    HRESULT STDMETHODCALLTYPE GetText(int max_length, BSTR* out) override {
        const auto text = read();
        std::size_t end = end_;
        if (max_length >= 0) end = std::min(end, start_ + static_cast<std::size_t>(max_length));
        *out = bstr(to_utf8(std::u32string_view(text).substr(start_, end - start_)));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Move(int unit, int count, int* moved) override {
        // Collapse to the start, move it, then take the unit there.
        const auto text = read();
        end_ = start_;
        *moved = step(text, start_, unit, count);
        // Whole-text units leave an empty range at the text's start or end. A start that ends up
        // at the text's end leaves the range empty too, since no unit begins there.
        if (unit > kTextUnitParagraph) {
            end_ = start_;
        } else if (start_ < text.size()) {
            end_ = a11y_text_unit_at(text, start_, to_unit(unit)).end;
        }
        return S_OK;
    }
    // Moves one endpoint; if the endpoints cross, the other one follows. A range of 5 to 8 whose
    // end moves back 5 characters to 3 becomes 3 to 3.
    HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(int endpoint, int unit, int count, int* moved) override {
        const auto text = read();
        std::size_t& at = endpoint == kEndpointStart ? start_ : end_;
        *moved = step(text, at, unit, count);
        if (start_ > end_) (endpoint == kEndpointStart ? end_ : start_) = at;
        return S_OK;
    }
    // Same rule as MoveEndpointByUnit: the endpoint not moved is pushed along so that start never
    // passes end.
    HRESULT STDMETHODCALLTYPE MoveEndpointByRange(int endpoint, ITextRangeProviderOwn* target,
                                                  int target_endpoint) override {
        auto* other = static_cast<TextRange*>(target);
        const auto to = target_endpoint == kEndpointStart ? other->start_ : other->end_;
        if (endpoint == kEndpointStart) {
            start_ = to;
            end_ = std::max(end_, start_);
        } else {
            end_ = to;
            start_ = std::min(start_, end_);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Select() override { return S_OK; }  // the field keeps its own caret
    HRESULT STDMETHODCALLTYPE AddToSelection() override { return UIA_E_INVALIDOPERATION; }
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return UIA_E_INVALIDOPERATION; }
    HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** out) override {
        *out = SafeArrayCreateVector(VT_UNKNOWN, 0, 0);
        return S_OK;
    }

private:
    // Units other than character and word, including format and paragraph, are handled as lines.
    static A11yTextUnit to_unit(int unit) {
        if (unit == kTextUnitCharacter) return A11yTextUnit::Character;
        if (unit == kTextUnitWord) return A11yTextUnit::Word;
        return A11yTextUnit::Line;  // format, line and paragraph
    }
    static HRESULT UiaGetReservedNotSupportedValue_(VARIANT* out) {
        out->vt = VT_EMPTY;
        return S_OK;
    }
    // Clamps the offsets as a side effect, so start <= end <= text length after every call. If the
    // text shrinks from 10 to 4 characters, a range of 6 to 9 becomes 4 to 4.
    std::u32string read() {
        std::lock_guard lock(owner_->shared()->mutex);
        const A11yNode* node = owner_->shared()->find(owner_->id());
        std::u32string text = node && node->value ? to_u32(*node->value) : std::u32string();
        end_ = std::min(end_, text.size());
        start_ = std::min(start_, end_);
        return text;
    }
    // Moves `at` by whole units; returns how many were crossed.
    static int step(const std::u32string& text, std::size_t& at, int unit, int count) {
        int moved = 0;
        // Whole-text units move at most once, to the text's end or start, and report 1, -1 or 0.
        if (unit > kTextUnitParagraph) {
            if (count > 0 && at < text.size()) {
                at = text.size();
                moved = 1;
            } else if (count < 0 && at > 0) {
                at = 0;
                moved = -1;
            }
            return moved;
        }
        const A11yTextUnit u = to_unit(unit);
        // Forward steps jump to the end of the unit at `at`, backward steps to the start of the
        // unit containing the character before `at`. Steps stop at either end of the text, so
        // asking for 5 units near the end may report fewer; backward moves report a negative
        // count.
        while (count > 0 && at < text.size()) {
            at = a11y_text_unit_at(text, at, u).end;
            --count;
            ++moved;
        }
        while (count < 0 && at > 0) {
            at = a11y_text_unit_at(text, at - 1, u).start;
            ++count;
            --moved;
        }
        return moved;
    }

    Node* owner_;
    std::size_t start_;
    std::size_t end_;
    std::atomic<ULONG> refs_{1};
};

// The array takes its own reference to the range, so the creation reference is released here and
// the array becomes the range's only owner.
SAFEARRAY* one_range(ITextRangeProviderOwn* range) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
    LONG i = 0;
    SafeArrayPutElement(array, &i, static_cast<IUnknown*>(range));
    range->Release();
    return array;
}

// Length of the node's value in characters; a missing node or value gives 0.
std::size_t text_length(Node& node) {
    std::lock_guard lock(node.shared()->mutex);
    const A11yNode* found = node.shared()->find(node.id());
    return found && found->value ? char_count(*found->value) : 0;
}

// The journal text has no caret of its own in the tree: the selection is
// the empty range at its start, where reading begins.
HRESULT Node::GetSelection(SAFEARRAY** out) {
    *out = one_range(new TextRange(this, 0, 0));
    return S_OK;
}
HRESULT Node::GetVisibleRanges(SAFEARRAY** out) {
    *out = one_range(new TextRange(this, 0, text_length(*this)));
    return S_OK;
}
HRESULT Node::RangeFromChild(IRawElementProviderSimple*, ITextRangeProviderOwn** out) {
    *out = nullptr;
    return E_INVALIDARG;
}
// The point is not used: every point gives the empty range at the text's start.
HRESULT Node::RangeFromPoint(UiaPoint, ITextRangeProviderOwn** out) {
    *out = new TextRange(this, 0, 0);
    return S_OK;
}
HRESULT Node::get_DocumentRange(ITextRangeProviderOwn** out) {
    *out = new TextRange(this, 0, text_length(*this));
    return S_OK;
}

class UiaBridge;
// window_proc is static and the subclassed window gives it no pointer back, so it finds the bridge
// here; only one bridge can exist at a time.
UiaBridge* g_bridge = nullptr;  // the one window's

class UiaBridge final : public A11yBridge {
public:
    // g_bridge is set before the window procedure is swapped, so the first message the new
    // procedure sees already finds the bridge.
    UiaBridge(HWND hwnd, UiaApi api) : shared_(std::make_shared<Shared>()) {
        shared_->hwnd = hwnd;
        shared_->api = api;
        g_bridge = this;
        previous_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&UiaBridge::window_proc)));
    }
    // The old window procedure is restored first, so no WM_GETOBJECT reaches the bridge while it
    // is torn down. The call with zero arguments and no provider tells UI Automation to drop the
    // providers it was given for this window.
    ~UiaBridge() override {
        SetWindowLongPtrW(shared_->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        if (shared_->api.return_provider) shared_->api.return_provider(shared_->hwnd, 0, 0, nullptr);
        g_bridge = nullptr;
    }

    // The diff runs against last_, a copy used only on the GUI thread, so it needs no lock. An
    // unchanged tree is neither copied nor published, and raises no events.
    void publish(const A11yTree& tree) override {
        auto changes = diff_a11y_trees(last_, tree);
        if (changes.empty()) return;
        last_ = tree;
        {
            std::lock_guard lock(shared_->mutex);
            shared_->tree = tree;
            shared_->rebuild();
        }
        // Nobody listening: nothing to raise.
        if (shared_->api.listening && !shared_->api.listening()) return;
        // Events are raised with the lock released, and their values are read from the tree
        // argument, not from the shared copy.
        for (const auto& change : changes) {
            switch (change.kind) {
            case A11yChangeKind::Live: raise(change.id, kLiveRegionChanged); break;
            case A11yChangeKind::Focus: raise(change.id, kFocusChanged); break;
            case A11yChangeKind::Name: raise_property(change.id, kName, tree); break;
            // A changed input line reports its new value and a moved caret; a changed journal text
            // reports only that its text changed. Values on other roles raise nothing.
            case A11yChangeKind::Value:
                if (const A11yNode* node = tree.find(change.id)) {
                    if (node->role == A11yRole::TextInput) {
                        raise_property(change.id, kValueValue, tree);
                        raise(change.id, kTextSelectionChanged);
                    } else if (node->role == A11yRole::MultilineText) {
                        raise(change.id, kTextChanged);
                    }
                }
                break;
            default: break;
            }
        }
    }

private:
    // Only root requests for UI Automation are answered here; all other messages, and root
    // requests while the tree has no root, go to the previous procedure, or to DefWindowProcW when
    // no bridge exists.
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
        UiaBridge* self = g_bridge;
        if (msg == WM_GETOBJECT && self && static_cast<long>(lparam) == UiaRootObjectId &&
            self->shared_->api.return_provider) {
            std::optional<std::uint64_t> root;
            {
                std::lock_guard lock(self->shared_->mutex);
                root = self->shared_->root();
            }
            if (root) {
                Node* node = make_node(self->shared_, *root);
                const LRESULT result = self->shared_->api.return_provider(hwnd, wparam, lparam, node);
                // Drops the creation reference once UI Automation has had the node.
                node->Release();
                return result;
            }
        }
        return CallWindowProcW(self ? self->previous_ : DefWindowProcW, hwnd, msg, wparam, lparam);
    }

    // raise_event is never null here: start_a11y_bridge refuses to start without it.
    void raise(std::uint64_t id, EVENTID event) {
        Node* node = make_node(shared_, id);
        shared_->api.raise_event(node, event);
        node->Release();
    }

    // Only string properties are raised, and the old value stays empty. The new value's BSTR is
    // freed by VariantClear after the call.
    void raise_property(std::uint64_t id, PROPERTYID property, const A11yTree& tree) {
        if (!shared_->api.raise_property) return;
        const A11yNode* found = tree.find(id);
        if (!found) return;
        VARIANT old_value;
        VariantInit(&old_value);
        VARIANT new_value;
        VariantInit(&new_value);
        new_value.vt = VT_BSTR;
        new_value.bstrVal = bstr(property == kName ? found->label : found->value.value_or(""));
        Node* node = make_node(shared_, id);
        shared_->api.raise_property(node, property, old_value, new_value);
        node->Release();
        VariantClear(&new_value);
    }

    std::shared_ptr<Shared> shared_;
    WNDPROC previous_ = nullptr;
    A11yTree last_;  // GUI thread
};

// Casting through void* turns GetProcAddress's generic function pointer into the requested type; a
// missing export gives null.
template <typename Fn>
Fn load(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

std::unique_ptr<A11yBridge> start_a11y_bridge(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL requires the version field to be filled before SDL_GetWindowWMInfo accepts the
    // structure.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return nullptr;
    // From the system folder only, never from beside the program.
    HMODULE core = LoadLibraryExW(L"UIAutomationCore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!core) {
        spdlog::warn("UI Automation indisponible");
        return nullptr;
    }
    // Each export that is missing stays null; only the two checked next are required.
    UiaApi api;
    api.return_provider = load<ReturnProviderFn>(core, "UiaReturnRawElementProvider");
    api.host_provider = load<HostProviderFn>(core, "UiaHostProviderFromHwnd");
    api.raise_event = load<RaiseEventFn>(core, "UiaRaiseAutomationEvent");
    api.raise_property = load<RaisePropertyFn>(core, "UiaRaiseAutomationPropertyChangedEvent");
    api.listening = load<ListeningFn>(core, "UiaClientsAreListening");
    // Every failure returns null, which leaves the window without a UI Automation provider.
    if (!api.return_provider || !api.raise_event) {
        spdlog::warn("UI Automation incomplet");
        return nullptr;
    }
    return std::make_unique<UiaBridge>(info.info.win.window, api);
}

}  // namespace orlune
