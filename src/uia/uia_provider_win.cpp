// One fragment per node of the published tree, made afresh for each request
// and named by the node's id, so a fragment held by a client after its node
// went away just answers "element not available". UI Automation calls in on
// its own threads: the published tree sits behind a lock.
#include "uia/uia_provider_win.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/a11y/a11y_text_units.h"
#include "app/a11y/tree_diff.h"
#include "common/text.h"

namespace orlune::uia {

struct PublishedTree {
    std::mutex mutex;
    A11yTree tree;
    std::unordered_map<std::uint64_t, std::size_t> index;
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> children;
    std::optional<std::uint64_t> root;
    HWND hwnd = nullptr;
    UiaApi api;

    void rebuild() {
        index.clear();
        children.clear();
        root.reset();
        for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
            const A11yNode& node = tree.nodes[i];
            index[node.id] = i;
            if (node.parent) {
                children[*node.parent].push_back(node.id);
            } else if (!root) {
                root = node.id;
            }
        }
    }
    const A11yNode* find(std::uint64_t id) const {
        auto it = index.find(id);
        return it == index.end() ? nullptr : &tree.nodes[it->second];
    }
    const std::vector<std::uint64_t>* kids(std::uint64_t id) const {
        auto it = children.find(id);
        return it == children.end() ? nullptr : &it->second;
    }
};

namespace {

// Private interfaces by which a fragment or range handed back by a client
// is recognised as one of ours before it is looked into.
const IID kIidOwnNode = {0x2b50aa65, 0x850e, 0x430e, {0x8b, 0x57, 0x52, 0x5e, 0xa3, 0x61, 0xb7, 0xbf}};
const IID kIidOwnRange = {0x5fdae4f7, 0x0add, 0x46de, {0x80, 0xad, 0x4f, 0xc2, 0x0f, 0x95, 0x67, 0x9a}};

std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

BSTR bstr(std::string_view text) {
    const auto w = wide(text);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

bool has_text(A11yRole role) { return role == A11yRole::TextInput || role == A11yRole::MultilineText; }

// What a node is called: its label, or for a bare text (a live slot, a row
// of the journal) the text itself.
const std::string& node_name(const A11yNode& node) {
    if (node.label.empty() && node.value && (node.role == A11yRole::Label || node.role == A11yRole::TextRun)) {
        return *node.value;
    }
    return node.label;
}

// The list a chosen item belongs to.
std::optional<std::uint64_t> selection_container(const PublishedTree& shared, const A11yNode& node) {
    if (!node.parent) return std::nullopt;
    const A11yNode* parent = shared.find(*node.parent);
    if (!parent || parent->role != A11yRole::List) return std::nullopt;
    return parent->id;
}

long control_type(A11yRole role) {
    switch (role) {
    case A11yRole::Window: return kWindowControl;
    case A11yRole::Group: return kGroupControl;
    case A11yRole::Button: return kButtonControl;
    case A11yRole::TextInput: return kEditControl;
    case A11yRole::MultilineText: return kDocumentControl;
    case A11yRole::Label:
    case A11yRole::TextRun: return kTextControl;
    case A11yRole::List: return kListControl;
    case A11yRole::ListItem: return kListItemControl;
    }
    return kGroupControl;
}

POINT client_origin(HWND hwnd) {
    POINT origin{0, 0};
    if (hwnd) ClientToScreen(hwnd, &origin);
    return origin;
}

class Node;
Node* make_node(const std::shared_ptr<PublishedTree>& shared, std::uint64_t id);

class Node final : public IRawElementProviderSimple,
                   public IRawElementProviderFragment,
                   public IRawElementProviderFragmentRoot,
                   public IValueProviderOwn,
                   public ITextProviderOwn,
                   public IExpandCollapseProviderOwn,
                   public ISelectionItemProviderOwn {
public:
    Node(std::shared_ptr<PublishedTree> shared, std::uint64_t id) : shared_(std::move(shared)), id_(id) {}
    std::uint64_t id() const { return id_; }
    const std::shared_ptr<PublishedTree>& shared() const { return shared_; }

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
            const A11yNode* node = shared_->find(id_);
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
            root = shared_->root;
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
            focus = shared_->tree.focus;
            if (focus && !shared_->find(*focus)) focus.reset();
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
            const A11yNode* node = shared_->find(id_);
            if (!node) return kElementNotAvailable;
            container = selection_container(*shared_, *node);
        }
        if (container) *out = static_cast<IRawElementProviderSimple*>(make_node(shared_, *container));
        return S_OK;
    }

private:
    // Reads the node under the tree's lock; a node gone since says so.
    template <typename Read>
    HRESULT read_node(Read read) {
        std::lock_guard lock(shared_->mutex);
        const A11yNode* node = shared_->find(id_);
        if (!node) return kElementNotAvailable;
        read(*node);
        return S_OK;
    }
    bool is_root() {
        std::lock_guard lock(shared_->mutex);
        return shared_->root == id_;
    }
    std::optional<A11yRole> role() {
        std::lock_guard lock(shared_->mutex);
        const A11yNode* node = shared_->find(id_);
        if (!node) return std::nullopt;
        return node->role;
    }
    bool has_state(PATTERNID pattern) {
        std::lock_guard lock(shared_->mutex);
        const A11yNode* node = shared_->find(id_);
        if (!node) return false;
        return pattern == kExpandCollapsePattern ? node->expanded.has_value() : node->selected.has_value();
    }

    std::shared_ptr<PublishedTree> shared_;
    std::uint64_t id_;
    std::atomic<ULONG> refs_{1};
};

Node* make_node(const std::shared_ptr<PublishedTree>& shared, std::uint64_t id) { return new Node(shared, id); }

// A node handed back by a client, when it is one of ours; borrowed from the
// caller's reference.
Node* own_node(IUnknown* unknown) {
    if (!unknown) return nullptr;
    void* out = nullptr;
    if (FAILED(unknown->QueryInterface(kIidOwnNode, &out)) || !out) return nullptr;
    static_cast<IUnknown*>(static_cast<IRawElementProviderSimple*>(out))->Release();
    return static_cast<Node*>(static_cast<IRawElementProviderSimple*>(out));
}

HRESULT Node::GetPropertyValue(PROPERTYID property, VARIANT* out) {
    if (!out) return E_POINTER;
    VariantInit(out);
    std::optional<std::uint64_t> labelled_by;
    std::optional<std::uint64_t> container;
    {
        std::lock_guard lock(shared_->mutex);
        const A11yNode* node = shared_->find(id_);
        if (!node) return kElementNotAvailable;
        const bool focusable =
            node->role == A11yRole::Button || node->role == A11yRole::ListItem || has_text(node->role);
        auto set_bool = [out](bool value) {
            out->vt = VT_BOOL;
            out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        };
        switch (property) {
        case kControlTypeProperty:
            out->vt = VT_I4;
            out->lVal = control_type(node->role);
            break;
        case kNameProperty:
            out->vt = VT_BSTR;
            out->bstrVal = bstr(node_name(*node));
            break;
        case kAutomationIdProperty:
            out->vt = VT_BSTR;
            out->bstrVal = bstr(std::to_string(node->id));
            break;
        case kHasKeyboardFocusProperty: set_bool(shared_->tree.focus == node->id); break;
        case kIsKeyboardFocusableProperty: set_bool(focusable); break;
        case kIsPasswordProperty: set_bool(node->masked); break;
        case kIsEnabledProperty: set_bool(node->enabled); break;
        case kIsControlElementProperty:
        case kIsContentElementProperty: set_bool(true); break;
        case kLiveSettingProperty:
            out->vt = VT_I4;
            out->lVal = node->live == A11yLive::Polite ? 1 : node->live == A11yLive::Assertive ? 2 : 0;
            break;
        case kValueValueProperty:
            if (node->role == A11yRole::TextInput) {
                out->vt = VT_BSTR;
                out->bstrVal = bstr(node->value.value_or(""));
            }
            break;
        case kSelectionItemIsSelectedProperty:
            if (node->selected) set_bool(*node->selected);
            break;
        case kSelectionItemSelectionContainerProperty:
            if (node->selected) container = selection_container(*shared_, *node);
            break;
        case kExpandCollapseStateProperty:
            if (node->expanded) {
                out->vt = VT_I4;
                out->lVal = *node->expanded ? kExpanded : kCollapsed;
            }
            break;
        case kValueIsReadOnlyProperty:
            if (node->role == A11yRole::TextInput) set_bool(node->read_only);
            break;
        case kFrameworkIdProperty:
            out->vt = VT_BSTR;
            out->bstrVal = SysAllocString(L"Orlune");
            break;
        case kLabeledByProperty:
            if (node->labelled_by && shared_->find(*node->labelled_by)) labelled_by = node->labelled_by;
            break;
        default: break;
        }
    }
    if (auto other = labelled_by ? labelled_by : container) {
        out->vt = VT_UNKNOWN;
        out->punkVal = static_cast<IRawElementProviderSimple*>(make_node(shared_, *other));
    }
    return S_OK;
}

HRESULT Node::Navigate(NavigateDirection direction, IRawElementProviderFragment** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::optional<std::uint64_t> target;
    {
        std::lock_guard lock(shared_->mutex);
        const A11yNode* node = shared_->find(id_);
        if (!node) return kElementNotAvailable;
        switch (direction) {
        case NavigateDirection_Parent: target = node->parent; break;
        case NavigateDirection_FirstChild:
        case NavigateDirection_LastChild:
            if (auto* kids = shared_->kids(id_); kids && !kids->empty()) {
                target = direction == NavigateDirection_FirstChild ? kids->front() : kids->back();
            }
            break;
        case NavigateDirection_NextSibling:
        case NavigateDirection_PreviousSibling:
            if (!node->parent) break;  // the host window's siblings are not ours
            if (auto* kids = shared_->kids(*node->parent)) {
                auto it = std::find(kids->begin(), kids->end(), id_);
                if (direction == NavigateDirection_NextSibling && it != kids->end() && it + 1 != kids->end()) {
                    target = *(it + 1);
                }
                if (direction == NavigateDirection_PreviousSibling && it != kids->end() && it != kids->begin()) {
                    target = *(it - 1);
                }
            }
            break;
        }
    }
    if (target) *out = static_cast<IRawElementProviderFragment*>(make_node(shared_, *target));
    return S_OK;
}

HRESULT Node::ElementProviderFromPoint(double x, double y, IRawElementProviderFragment** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const POINT origin = client_origin(shared_->hwnd);
    const double cx = x - origin.x;
    const double cy = y - origin.y;
    std::optional<std::uint64_t> hit;
    {
        std::lock_guard lock(shared_->mutex);
        hit = shared_->root;
        // Children come after their parents: the last node that holds the
        // point is the innermost one.
        for (const auto& node : shared_->tree.nodes) {
            const auto& b = node.bounds;
            if (b.width > 0 && b.height > 0 && cx >= b.x && cx < b.x + b.width && cy >= b.y && cy < b.y + b.height) {
                hit = node.id;
            }
        }
    }
    if (hit) *out = static_cast<IRawElementProviderFragment*>(make_node(shared_, *hit));
    return S_OK;
}

// A text field's text as the ranges read it.
struct FieldText {
    std::u32string text;
    std::optional<A11yCaret> caret;
    bool read_only = false;
    std::vector<A11yRect> rows;  // one per line when the field lays them out
};

std::optional<FieldText> read_field(const PublishedTree& shared, std::uint64_t id) {
    const A11yNode* node = shared.find(id);
    if (!node || !has_text(node->role)) return std::nullopt;
    FieldText field;
    field.text = node->value ? to_u32(*node->value) : std::u32string();
    field.caret = node->caret;
    field.read_only = node->read_only;
    if (const auto* kids = shared.kids(id)) {
        for (auto kid : *kids) {
            if (const A11yNode* row = shared.find(kid); row && row->role == A11yRole::TextRun) {
                field.rows.push_back(row->bounds);
            }
        }
    }
    return field;
}

std::optional<FieldText> read_field_locked(PublishedTree& shared, std::uint64_t id) {
    std::lock_guard lock(shared.mutex);
    return read_field(shared, id);
}

std::size_t line_of(std::u32string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), U'\n'));
}

std::size_t line_start(std::u32string_view text, std::size_t line) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < line; ++i) {
        const auto lf = text.find(U'\n', at);
        if (lf == std::u32string_view::npos) return text.size();
        at = lf + 1;
    }
    return at;
}

bool whole_text_unit(int unit) { return unit == kUnitFormat || unit >= kUnitPage; }

A11yTextUnit to_unit(int unit) {
    if (unit == kUnitCharacter) return A11yTextUnit::Character;
    if (unit == kUnitWord) return A11yTextUnit::Word;
    return A11yTextUnit::Line;  // lines are the paragraphs
}

// The unit that holds `offset`. Formats, pages and the document are the
// whole text: its look does not change within it and it has no pages. At
// the very end there is no character, and after a final line feed an empty
// line, so a caret there reads as blank.
A11yTextSpan unit_span(std::u32string_view text, std::size_t offset, int unit) {
    const std::size_t n = text.size();
    if (whole_text_unit(unit)) return {0, n};
    if (offset >= n && (unit == kUnitCharacter || n == 0 || text.back() == U'\n')) return {n, n};
    return a11y_text_unit_at(text, offset, to_unit(unit));
}

// Moves `at` by whole units; returns how many were crossed.
int step(std::u32string_view text, std::size_t& at, int unit, int count) {
    int moved = 0;
    if (whole_text_unit(unit)) {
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

bool valid_unit(int unit) { return unit >= kUnitCharacter && unit <= kUnitDocument; }
bool valid_endpoint(int endpoint) { return endpoint == kEndpointStart || endpoint == kEndpointEnd; }

// A range of a field's text in characters. The text is read afresh from
// the published tree at each call and the range clamped to it.
class TextRange final : public ITextRangeProviderOwn {
public:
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
        if (!out) return E_POINTER;
        *out = nullptr;
        if (riid != IID_IUnknown && riid != kIidTextRangeProvider && riid != kIidOwnRange) return E_NOINTERFACE;
        *out = static_cast<ITextRangeProviderOwn*>(this);
        AddRef();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Clone(ITextRangeProviderOwn** out) override {
        if (!out) return E_POINTER;
        std::lock_guard guard(lock_);
        *out = new TextRange(owner_, start_, end_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Compare(ITextRangeProviderOwn* range, BOOL* out) override {
        if (!out) return E_POINTER;
        TextRange* other = mine(range);
        if (!other) return E_INVALIDARG;
        const auto theirs = other->endpoints();
        std::lock_guard guard(lock_);
        *out = theirs.first == start_ && theirs.second == end_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CompareEndpoints(int endpoint, ITextRangeProviderOwn* target, int target_endpoint,
                                               int* out) override {
        if (!out) return E_POINTER;
        TextRange* other = mine(target);
        if (!other || !valid_endpoint(endpoint) || !valid_endpoint(target_endpoint)) return E_INVALIDARG;
        const auto theirs = other->endpoints();
        std::lock_guard guard(lock_);
        const auto a = endpoint == kEndpointStart ? start_ : end_;
        const auto b = target_endpoint == kEndpointStart ? theirs.first : theirs.second;
        *out = a < b ? -1 : a > b ? 1 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(int unit) override {
        if (!valid_unit(unit)) return E_INVALIDARG;
        std::lock_guard guard(lock_);
        const auto field = read();
        if (!field) return kElementNotAvailable;
        const auto span = unit_span(field->text, start_, unit);
        start_ = span.start;
        end_ = span.end;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID, VARIANT, BOOL, ITextRangeProviderOwn** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindText(BSTR needle, BOOL backward, BOOL ignore_case,
                                       ITextRangeProviderOwn** out) override;
    HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        std::lock_guard guard(lock_);
        const auto field = read();
        if (!field) return kElementNotAvailable;
        if (attribute == kIsReadOnlyAttribute) {
            out->vt = VT_BOOL;
            out->boolVal = field->read_only ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        // The text has no styles of its own for a screen reader to report.
        if (auto not_supported = owner_->shared()->api.not_supported) {
            IUnknown* value = nullptr;
            if (SUCCEEDED(not_supported(&value)) && value) {
                out->vt = VT_UNKNOWN;
                out->punkVal = value;
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** out) override;
    HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** out) override {
        if (!out) return E_POINTER;
        owner_->AddRef();
        *out = static_cast<IRawElementProviderSimple*>(owner_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetText(int max_length, BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (max_length < -1) return E_INVALIDARG;
        std::lock_guard guard(lock_);
        const auto field = read();
        if (!field) return kElementNotAvailable;
        std::size_t end = end_;
        if (max_length >= 0) end = std::min(end, start_ + static_cast<std::size_t>(max_length));
        *out = bstr(to_utf8(std::u32string_view(field->text).substr(start_, end - start_)));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Move(int unit, int count, int* moved) override {
        if (!moved) return E_POINTER;
        *moved = 0;
        if (!valid_unit(unit)) return E_INVALIDARG;
        std::lock_guard guard(lock_);
        const auto field = read();
        if (!field) return kElementNotAvailable;
        if (count == 0) return S_OK;
        // A caret moves as a caret; a range is first taken back to the
        // start of its unit and moved whole.
        const bool degenerate = start_ == end_;
        std::size_t at = degenerate ? start_ : unit_span(field->text, start_, unit).start;
        *moved = step(field->text, at, unit, count);
        start_ = at;
        end_ = at;
        if (!degenerate) end_ = std::max(at, unit_span(field->text, at, unit).end);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(int endpoint, int unit, int count, int* moved) override {
        if (!moved) return E_POINTER;
        *moved = 0;
        if (!valid_unit(unit) || !valid_endpoint(endpoint)) return E_INVALIDARG;
        std::lock_guard guard(lock_);
        const auto field = read();
        if (!field) return kElementNotAvailable;
        std::size_t& at = endpoint == kEndpointStart ? start_ : end_;
        *moved = step(field->text, at, unit, count);
        if (start_ > end_) (endpoint == kEndpointStart ? end_ : start_) = at;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MoveEndpointByRange(int endpoint, ITextRangeProviderOwn* target,
                                                  int target_endpoint) override {
        TextRange* other = mine(target);
        if (!other || !valid_endpoint(endpoint) || !valid_endpoint(target_endpoint)) return E_INVALIDARG;
        const auto theirs = other->endpoints();
        const auto to = target_endpoint == kEndpointStart ? theirs.first : theirs.second;
        std::lock_guard guard(lock_);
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
    HRESULT STDMETHODCALLTYPE AddToSelection() override { return kInvalidOperation; }
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return kInvalidOperation; }
    HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** out) override {
        if (!out) return E_POINTER;
        *out = SafeArrayCreateVector(VT_UNKNOWN, 0, 0);
        return S_OK;
    }

private:
    // A range of the same field, or null.
    TextRange* mine(ITextRangeProviderOwn* range) const {
        if (!range) return nullptr;
        void* out = nullptr;
        if (FAILED(range->QueryInterface(kIidOwnRange, &out)) || !out) return nullptr;
        auto* other = static_cast<TextRange*>(static_cast<ITextRangeProviderOwn*>(out));
        other->Release();
        return other->owner_->id() == owner_->id() && other->owner_->shared() == owner_->shared() ? other : nullptr;
    }
    std::pair<std::size_t, std::size_t> endpoints() const {
        std::lock_guard guard(lock_);
        return {start_, end_};
    }
    // Called with lock_ held.
    std::optional<FieldText> read() {
        std::optional<FieldText> field = read_field_locked(*owner_->shared(), owner_->id());
        const std::size_t n = field ? field->text.size() : 0;
        end_ = std::min(end_, n);
        start_ = std::min(start_, end_);
        return field;
    }

    Node* owner_;
    mutable std::mutex lock_;  // clients may call from several threads
    std::size_t start_;
    std::size_t end_;
    std::atomic<ULONG> refs_{1};
};

HRESULT TextRange::FindText(BSTR needle, BOOL backward, BOOL ignore_case, ITextRangeProviderOwn** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::lock_guard guard(lock_);
    const auto field = read();
    if (!field) return kElementNotAvailable;
    const int n = needle ? static_cast<int>(SysStringLen(needle)) : 0;
    if (n == 0) return E_INVALIDARG;
    std::string utf8(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, needle, n, nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, needle, n, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    std::u32string what = to_u32(utf8);
    std::u32string in = field->text.substr(start_, end_ - start_);
    if (ignore_case) {
        auto lower = [](std::u32string& s) {
            for (auto& c : s) {
                if (c > 0xFFFF) continue;
                wchar_t w = static_cast<wchar_t>(c);
                CharLowerBuffW(&w, 1);
                c = w;
            }
        };
        lower(what);
        lower(in);
    }
    const auto found = backward ? in.rfind(what) : in.find(what);
    if (found == std::u32string::npos) return S_OK;
    *out = new TextRange(owner_, start_ + found, start_ + found + what.size());
    return S_OK;
}

HRESULT TextRange::GetBoundingRectangles(SAFEARRAY** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::lock_guard guard(lock_);
    const auto field = read();
    if (!field) return kElementNotAvailable;
    std::vector<A11yRect> rects;
    if (start_ < end_) {
        const std::size_t first = line_of(field->text, start_);
        const std::size_t last = line_of(field->text, end_ - 1);
        if (field->rows.size() == line_of(field->text, field->text.size()) + 1) {
            for (std::size_t line = first; line <= last; ++line) rects.push_back(field->rows[line]);
        } else {
            std::lock_guard lock(owner_->shared()->mutex);
            if (const A11yNode* node = owner_->shared()->find(owner_->id())) rects.push_back(node->bounds);
        }
    }
    const POINT origin = client_origin(owner_->shared()->hwnd);
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(rects.size() * 4));
    if (!array) return E_OUTOFMEMORY;
    LONG i = 0;
    for (const auto& r : rects) {
        double values[4] = {origin.x + r.x, origin.y + r.y, r.width, r.height};
        for (double v : values) {
            SafeArrayPutElement(array, &i, &v);
            ++i;
        }
    }
    *out = array;
    return S_OK;
}

SAFEARRAY* one_range(ITextRangeProviderOwn* range) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
    if (array) {
        LONG i = 0;
        SafeArrayPutElement(array, &i, static_cast<IUnknown*>(range));
    }
    range->Release();
    return array;
}

}  // namespace

// The selection is the field's caret; a field without one is read from
// its end, where the caret goes when it gets the focus.
HRESULT Node::GetSelection(SAFEARRAY** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::optional<FieldText> field = read_field_locked(*shared_, id_);
    if (!field) return kElementNotAvailable;
    const std::size_t n = field->text.size();
    std::size_t start = n;
    std::size_t end = n;
    if (field->caret) {
        start = std::min({field->caret->offset, field->caret->anchor, n});
        end = std::min(std::max(field->caret->offset, field->caret->anchor), n);
    }
    *out = one_range(new TextRange(this, start, end));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT Node::GetVisibleRanges(SAFEARRAY** out) {
    if (!out) return E_POINTER;
    ITextRangeProviderOwn* range = nullptr;
    if (HRESULT hr = get_DocumentRange(&range); FAILED(hr)) return hr;
    *out = one_range(range);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT Node::RangeFromChild(IRawElementProviderSimple* child, ITextRangeProviderOwn** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    Node* row = own_node(child);
    if (!row || row->shared() != shared_) return E_INVALIDARG;
    std::optional<FieldText> field;
    std::optional<std::size_t> line;
    {
        std::lock_guard lock(shared_->mutex);
        field = read_field(*shared_, id_);
        if (const auto* kids = shared_->kids(id_)) {
            std::size_t index = 0;
            for (auto kid : *kids) {
                const A11yNode* node = shared_->find(kid);
                if (!node || node->role != A11yRole::TextRun) continue;
                if (kid == row->id()) line = index;
                ++index;
            }
        }
    }
    if (!field) return kElementNotAvailable;
    if (!line) return E_INVALIDARG;
    const std::size_t start = line_start(field->text, *line);
    *out = new TextRange(this, start, unit_span(field->text, start, kUnitLine).end);
    return S_OK;
}

// The start of the row under the point: rows are known, columns are not.
HRESULT Node::RangeFromPoint(UiaPoint point, ITextRangeProviderOwn** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::optional<FieldText> field = read_field_locked(*shared_, id_);
    if (!field) return kElementNotAvailable;
    const POINT origin = client_origin(shared_->hwnd);
    const double y = point.y - origin.y;
    std::size_t line = 0;
    for (std::size_t i = 0; i < field->rows.size(); ++i) {
        if (y >= field->rows[i].y) line = i;
    }
    const std::size_t start = line_start(field->text, line);
    *out = new TextRange(this, start, start);
    return S_OK;
}

HRESULT Node::get_DocumentRange(ITextRangeProviderOwn** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::optional<FieldText> field = read_field_locked(*shared_, id_);
    if (!field) return kElementNotAvailable;
    *out = new TextRange(this, 0, field->text.size());
    return S_OK;
}

UiaTree::UiaTree(HWND hwnd, UiaApi api) : shared_(std::make_shared<PublishedTree>()) {
    shared_->hwnd = hwnd;
    shared_->api = api;
}

UiaTree::~UiaTree() = default;

IRawElementProviderSimple* UiaTree::root_provider() const {
    std::optional<std::uint64_t> root;
    {
        std::lock_guard lock(shared_->mutex);
        root = shared_->root;
    }
    if (!root) return nullptr;
    return static_cast<IRawElementProviderSimple*>(make_node(shared_, *root));
}

void UiaTree::publish(const A11yTree& tree) {
    // Bounds and the focus leaving every node are no change to announce,
    // but the fragments must still see them.
    if (tree == last_) return;
    const auto changes = diff_a11y_trees(last_, tree);
    {
        std::lock_guard lock(shared_->mutex);
        shared_->tree = tree;
        shared_->rebuild();
    }
    const A11yTree before = std::exchange(last_, tree);
    const UiaApi& api = shared_->api;
    if (changes.empty() || !api.raise_event || (api.listening && !api.listening())) return;

    auto raise = [&](std::uint64_t id, EVENTID event) {
        Node* node = make_node(shared_, id);
        api.raise_event(static_cast<IRawElementProviderSimple*>(node), event);
        node->Release();
    };
    auto raise_text_property = [&](std::uint64_t id, PROPERTYID property, std::string_view old_text,
                                   std::string_view new_text) {
        if (!api.raise_property) return;
        VARIANT old_value;
        VariantInit(&old_value);
        old_value.vt = VT_BSTR;
        old_value.bstrVal = bstr(old_text);
        VARIANT new_value;
        VariantInit(&new_value);
        new_value.vt = VT_BSTR;
        new_value.bstrVal = bstr(new_text);
        Node* node = make_node(shared_, id);
        api.raise_property(static_cast<IRawElementProviderSimple*>(node), property, old_value, new_value);
        node->Release();
        VariantClear(&old_value);
        VariantClear(&new_value);
    };

    auto raise_bool_property = [&](std::uint64_t id, PROPERTYID property, bool old_state, bool new_state) {
        if (!api.raise_property) return;
        VARIANT old_value;
        VariantInit(&old_value);
        old_value.vt = VT_BOOL;
        old_value.boolVal = old_state ? VARIANT_TRUE : VARIANT_FALSE;
        VARIANT new_value;
        VariantInit(&new_value);
        new_value.vt = VT_BOOL;
        new_value.boolVal = new_state ? VARIANT_TRUE : VARIANT_FALSE;
        Node* node = make_node(shared_, id);
        api.raise_property(static_cast<IRawElementProviderSimple*>(node), property, old_value, new_value);
        node->Release();
    };

    for (const auto& change : changes) {
        const A11yNode* node = tree.find(change.id);
        if (!node) continue;
        const A11yNode* old = before.find(change.id);
        switch (change.kind) {
        case A11yChangeKind::Live: raise(change.id, kLiveRegionChangedEvent); break;
        case A11yChangeKind::Focus: raise(change.id, kFocusChangedEvent); break;
        case A11yChangeKind::Name:
            raise_text_property(change.id, kNameProperty, old ? node_name(*old) : "", node_name(*node));
            break;
        case A11yChangeKind::Value:
            if (node->role == A11yRole::TextInput) {
                raise_text_property(change.id, kValueValueProperty, old ? old->value.value_or("") : "",
                                    node->value.value_or(""));
            }
            if (has_text(node->role)) raise(change.id, kTextChangedEvent);
            break;
        case A11yChangeKind::State:
            if (!old) break;
            if (old->enabled != node->enabled) {
                raise_bool_property(change.id, kIsEnabledProperty, old->enabled, node->enabled);
            }
            if (old->expanded != node->expanded && node->expanded && api.raise_property) {
                VARIANT old_value;
                VariantInit(&old_value);
                old_value.vt = VT_I4;
                old_value.lVal = old->expanded.value_or(false) ? kExpanded : kCollapsed;
                VARIANT new_value;
                VariantInit(&new_value);
                new_value.vt = VT_I4;
                new_value.lVal = *node->expanded ? kExpanded : kCollapsed;
                Node* self = make_node(shared_, change.id);
                api.raise_property(static_cast<IRawElementProviderSimple*>(self), kExpandCollapseStateProperty,
                                   old_value, new_value);
                self->Release();
            }
            if (old->selected != node->selected && node->selected) {
                raise_bool_property(change.id, kSelectionItemIsSelectedProperty, old->selected.value_or(false),
                                    *node->selected);
                // Screen readers follow a list's choice by this event.
                if (*node->selected) raise(change.id, kElementSelectedEvent);
            }
            break;
        case A11yChangeKind::Caret:
            if (has_text(node->role)) raise(change.id, kTextSelectionChangedEvent);
            break;
        case A11yChangeKind::Added:
        case A11yChangeKind::Removed: break;
        }
    }
}

std::optional<UiaApi> load_uia_api() {
    HMODULE core = LoadLibraryExW(L"UIAutomationCore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!core) return std::nullopt;
    auto load = [core](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(reinterpret_cast<void*>(GetProcAddress(core, name)));
    };
    UiaApi api;
    load(api.return_provider, "UiaReturnRawElementProvider");
    load(api.host_provider, "UiaHostProviderFromHwnd");
    load(api.raise_event, "UiaRaiseAutomationEvent");
    load(api.raise_property, "UiaRaiseAutomationPropertyChangedEvent");
    load(api.listening, "UiaClientsAreListening");
    load(api.not_supported, "UiaGetReservedNotSupportedValue");
    if (!api.return_provider || !api.raise_event) return std::nullopt;
    return api;
}

}  // namespace orlune::uia
