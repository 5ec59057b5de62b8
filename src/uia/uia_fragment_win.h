#pragma once
// The provider's fragments, shared by the files that make them answer: one
// Node per request for a node of the published tree, named by the node's
// id, so a fragment held by a client after its node went away just answers
// "element not available". UI Automation calls in on its own threads: the
// published tree sits behind a lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/a11y/indexed_tree.h"
#include "uia/uia_provider_win.h"

namespace orlune::uia {

// What the fragments read, kept alive by the last of them.
struct SharedTree {
    std::mutex mutex;
    IndexedTree tree;
    HWND hwnd = nullptr;
    UiaApi api;
};

// A private interface by which a fragment handed back by a client is
// recognised as one of ours before it is looked into.
inline constexpr IID kIidOwnNode = {0x2b50aa65, 0x850e, 0x430e, {0x8b, 0x57, 0x52, 0x5e, 0xa3, 0x61, 0xb7, 0xbf}};

BSTR bstr(std::string_view text);
// The fields that have the Text pattern.
bool has_text(A11yRole role);
// What a node is called: its label, or for a bare text (a live slot, a row
// of the journal) the text itself.
const A11yText& node_name(const A11yNode& node);
// The list a chosen item belongs to.
std::optional<std::uint64_t> selection_container(const IndexedTree& tree, const A11yNode& node);
POINT client_origin(HWND hwnd);

class Node;
Node* make_node(const std::shared_ptr<SharedTree>& shared, std::uint64_t id);
// A node handed back by a client, when it is one of ours; borrowed from the
// caller's reference.
Node* own_node(IUnknown* unknown);

// The properties, navigation and state patterns are answered in
// uia_provider_win.cpp, the Text pattern in uia_text_win.cpp.
class Node final : public IRawElementProviderSimple,
                   public IRawElementProviderFragment,
                   public IRawElementProviderFragmentRoot,
                   public IValueProviderOwn,
                   public ITextProviderOwn,
                   public IExpandCollapseProviderOwn,
                   public ISelectionItemProviderOwn {
public:
    Node(std::shared_ptr<SharedTree> shared, std::uint64_t id) : shared_(std::move(shared)), id_(id) {}
    std::uint64_t id() const { return id_; }
    const std::shared_ptr<SharedTree>& shared() const { return shared_; }

    // IUnknown
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        const auto role = this->role();
        if (riid == IID_IUnknown || riid == __uuidof(IRawElementProviderSimple) || riid == kIidOwnNode) {
            *out = static_cast<IRawElementProviderSimple*>(this);
        } else if (riid == __uuidof(IRawElementProviderFragment)) {
            *out = static_cast<IRawElementProviderFragment*>(this);
        } else if (riid == __uuidof(IRawElementProviderFragmentRoot) && is_root()) {
            *out = static_cast<IRawElementProviderFragmentRoot*>(this);
        } else if (riid == kIidValueProvider && role == A11yRole::TextInput) {
            *out = static_cast<IValueProviderOwn*>(this);
        } else if (riid == kIidTextProvider && role && has_text(*role)) {
            *out = static_cast<ITextProviderOwn*>(this);
        } else if (riid == kIidExpandCollapseProvider && has_state(kExpandCollapsePattern)) {
            *out = static_cast<IExpandCollapseProviderOwn*>(this);
        } else if (riid == kIidSelectionItemProvider && has_state(kSelectionItemPattern)) {
            *out = static_cast<ISelectionItemProviderOwn*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* out) override {
        if (!out) return E_POINTER;
        // Free-threaded: every call takes the published tree's lock, so UI
        // Automation need not queue calls behind the GUI thread's frame (and
        // a client's navigation cannot wait on a thread that waits on it).
        *out = ProviderOptions_ServerSideProvider;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        const auto role = this->role();
        if (!role) return kElementNotAvailable;
        if (pattern == kValuePattern && role == A11yRole::TextInput) {
            *out = static_cast<IValueProviderOwn*>(this);
        } else if (pattern == kTextPattern && has_text(*role)) {
            *out = static_cast<ITextProviderOwn*>(this);
        } else if (pattern == kExpandCollapsePattern && has_state(pattern)) {
            *out = static_cast<IExpandCollapseProviderOwn*>(this);
        } else if (pattern == kSelectionItemPattern && has_state(pattern)) {
            *out = static_cast<ISelectionItemProviderOwn*>(this);
        } else {
            return S_OK;
        }
        AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* out) override;
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (is_root() && shared_->api.host_provider) return shared_->api.host_provider(shared_->hwnd, out);
        return S_OK;
    }

    // IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction, IRawElementProviderFragment** out) override;
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (is_root()) return S_OK;  // the host window gives the root's
        int ids[3] = {kAppendRuntimeId, static_cast<int>(id_ >> 32), static_cast<int>(id_ & 0xffffffffu)};
        SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 3);
        if (!array) return E_OUTOFMEMORY;
        for (LONG i = 0; i < 3; ++i) SafeArrayPutElement(array, &i, &ids[i]);
        *out = array;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* out) override {
        if (!out) return E_POINTER;
        A11yRect bounds;
        {
            std::lock_guard lock(shared_->mutex);
            const A11yNode* node = shared_->tree.find(id_);
            if (!node) return kElementNotAvailable;
            bounds = node->bounds;
        }
        const POINT origin = client_origin(shared_->hwnd);
        *out = {origin.x + bounds.x, origin.y + bounds.y, bounds.width, bounds.height};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFocus() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        std::optional<std::uint64_t> root;
        {
            std::lock_guard lock(shared_->mutex);
            root = shared_->tree.root();
        }
        if (root) *out = static_cast<IRawElementProviderFragmentRoot*>(make_node(shared_, *root));
        return S_OK;
    }

    // IRawElementProviderFragmentRoot
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y, IRawElementProviderFragment** out) override;
    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        std::optional<std::uint64_t> focus;
        {
            std::lock_guard lock(shared_->mutex);
            focus = shared_->tree.focus();
            if (focus && !shared_->tree.find(*focus)) focus.reset();
        }
        if (focus) *out = static_cast<IRawElementProviderFragment*>(make_node(shared_, *focus));
        return S_OK;
    }

    // IValueProvider: the input line is typed into, not set from outside.
    HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR) override { return kNotSupported; }
    HRESULT STDMETHODCALLTYPE get_Value(BSTR* out) override {
        if (!out) return E_POINTER;
        return read_node([out](const A11yNode& node) { *out = bstr(node.value.value_or("")); });
    }
    HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) override {
        if (!out) return E_POINTER;
        return read_node([out](const A11yNode& node) { *out = node.read_only; });
    }

    // ITextProvider
    HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** out) override;
    HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** out) override;
    HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* child, ITextRangeProviderOwn** out) override;
    HRESULT STDMETHODCALLTYPE RangeFromPoint(UiaPoint point, ITextRangeProviderOwn** out) override;
    HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProviderOwn** out) override;
    HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(int* out) override {
        if (!out) return E_POINTER;
        *out = 1;  // single
        return S_OK;
    }

    // IExpandCollapseProvider and ISelectionItemProvider tell the state; the
    // keyboard changes it, as the window's own controls do.
    HRESULT STDMETHODCALLTYPE Expand() override { return kInvalidOperation; }
    HRESULT STDMETHODCALLTYPE Collapse() override { return kInvalidOperation; }
    HRESULT STDMETHODCALLTYPE get_ExpandCollapseState(int* out) override {
        if (!out) return E_POINTER;
        return read_node(
            [out](const A11yNode& node) { *out = node.expanded.value_or(false) ? kExpanded : kCollapsed; });
    }
    HRESULT STDMETHODCALLTYPE Select() override { return kInvalidOperation; }
    HRESULT STDMETHODCALLTYPE AddToSelection() override { return kInvalidOperation; }
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return kInvalidOperation; }
    HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* out) override {
        if (!out) return E_POINTER;
        return read_node([out](const A11yNode& node) { *out = node.selected.value_or(false); });
    }
    HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        std::optional<std::uint64_t> container;
        {
            std::lock_guard lock(shared_->mutex);
            const A11yNode* node = shared_->tree.find(id_);
            if (!node) return kElementNotAvailable;
            container = selection_container(shared_->tree, *node);
        }
        if (container) *out = static_cast<IRawElementProviderSimple*>(make_node(shared_, *container));
        return S_OK;
    }

private:
    // Reads the node under the tree's lock; a node gone since says so.
    template <typename Read>
    HRESULT read_node(Read read) {
        std::lock_guard lock(shared_->mutex);
        const A11yNode* node = shared_->tree.find(id_);
        if (!node) return kElementNotAvailable;
        read(*node);
        return S_OK;
    }
    bool is_root() {
        std::lock_guard lock(shared_->mutex);
        return shared_->tree.root() == id_;
    }
    std::optional<A11yRole> role() {
        std::lock_guard lock(shared_->mutex);
        const A11yNode* node = shared_->tree.find(id_);
        if (!node) return std::nullopt;
        return node->role;
    }
    bool has_state(PATTERNID pattern) {
        std::lock_guard lock(shared_->mutex);
        const A11yNode* node = shared_->tree.find(id_);
        if (!node) return false;
        return pattern == kExpandCollapsePattern ? node->expanded.has_value() : node->selected.has_value();
    }

    std::shared_ptr<SharedTree> shared_;
    std::uint64_t id_;
    std::atomic<ULONG> refs_{1};
};

}  // namespace orlune::uia
