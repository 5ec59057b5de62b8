// The fragments' properties, their place in the tree and the state
// patterns; see uia_fragment_win.h.
#include <string>
#include <utility>

#include "uia/uia_fragment_win.h"

namespace orlune::uia {
namespace {

// Converts UTF-8 to UTF-16 in two passes: the first call asks for the length, and the second fills
// a string of exactly that size. Empty input returns early because a zero input length makes the
// conversion call fail.
std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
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
    // A role outside the switch is reported as a group control.
    return kGroupControl;
}

}  // namespace

// The BSTR is freshly allocated, and whoever receives it through an out parameter or VARIANT owns
// it.
BSTR bstr(std::string_view text) {
    const auto w = wide(text);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

bool has_text(A11yRole role) { return role == A11yRole::TextInput || role == A11yRole::MultilineText; }

// A label or text run with an empty label and a value is named by that value; every other node is
// named by its label, even an empty one.
const A11yText& node_name(const A11yNode& node) {
    if (node.label.empty() && node.value && (node.role == A11yRole::Label || node.role == A11yRole::TextRun)) {
        return *node.value;
    }
    return node.label;
}

// Only a direct parent with the List role counts; an item under any other parent, or whose parent
// is missing from the tree, has no container.
std::optional<std::uint64_t> selection_container(const IndexedTree& tree, const A11yNode& node) {
    if (!node.parent) return std::nullopt;
    const A11yNode* parent = tree.find(*node.parent);
    if (!parent || parent->role != A11yRole::List) return std::nullopt;
    return parent->id;
}

// The client area's top-left corner in screen coordinates; with no window it stays at 0,0, so tree
// bounds are used unchanged.
POINT client_origin(HWND hwnd) {
    POINT origin{0, 0};
    if (hwnd) ClientToScreen(hwnd, &origin);
    return origin;
}

// The new Node starts with one reference, which the caller passes on to the client as the out
// parameter's reference.
Node* make_node(const std::shared_ptr<SharedTree>& shared, std::uint64_t id) { return new Node(shared, id); }

Node* own_node(IUnknown* unknown) {
    if (!unknown) return nullptr;
    void* out = nullptr;
    if (FAILED(unknown->QueryInterface(kIidOwnNode, &out)) || !out) return nullptr;
    // QueryInterface added a reference; releasing it at once makes the result borrowed, so the
    // caller's own reference is what keeps the node alive.
    static_cast<IUnknown*>(static_cast<IRawElementProviderSimple*>(out))->Release();
    // The private IID is answered with the IRawElementProviderSimple base, so casting back down
    // through that base recovers the Node.
    return static_cast<Node*>(static_cast<IRawElementProviderSimple*>(out));
}

// Everything is read under the lock, but Nodes for labelled_by or the container are made only
// after it is released. A property not handled leaves the VARIANT as VT_EMPTY, so UI Automation
// uses its default.
HRESULT Node::GetPropertyValue(PROPERTYID property, VARIANT* out) {
    if (!out) return E_POINTER;
    VariantInit(out);
    std::optional<std::uint64_t> labelled_by;
    std::optional<std::uint64_t> container;
    {
        std::lock_guard lock(shared_->mutex);
        const A11yNode* node = shared_->tree.find(id_);
        if (!node) return kElementNotAvailable;
        // Buttons, list items and the two text roles take keyboard focus; labels, groups, lists
        // and windows do not.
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
        // When no node has focus, the empty optional never equals an id, so this gives false.
        case kHasKeyboardFocusProperty: set_bool(shared_->tree.focus() == node->id); break;
        case kIsKeyboardFocusableProperty: set_bool(focusable); break;
        case kIsPasswordProperty: set_bool(node->masked); break;
        case kIsEnabledProperty: set_bool(node->enabled); break;
        case kIsControlElementProperty:
        case kIsContentElementProperty: set_bool(true); break;
        case kLiveSettingProperty:
            out->vt = VT_I4;
            // UI Automation's LiveSetting values: 0 is off, 1 polite and 2 assertive.
            out->lVal = node->live == A11yLive::Polite ? 1 : node->live == A11yLive::Assertive ? 2 : 0;
            break;
        case kValueValueProperty:
            // Only text inputs answer the Value properties, matching the pattern QueryInterface
            // offers.
            if (node->role == A11yRole::TextInput) {
                out->vt = VT_BSTR;
                out->bstrVal = bstr(node->value.value_or(""));
            }
            break;
        case kSelectionItemIsSelectedProperty:
            if (node->selected) set_bool(*node->selected);
            break;
        case kSelectionItemSelectionContainerProperty:
            // Only an item with a selection state gets a container; its Node is made after the
            // lock is dropped.
            if (node->selected) container = selection_container(shared_->tree, *node);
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
            // A labelled_by id no longer in the tree is left out, so no Node is handed out for a
            // node that is gone.
            if (node->labelled_by && shared_->tree.find(*node->labelled_by)) labelled_by = node->labelled_by;
            break;
        default: break;
        }
    }
    // At most one of the two is set, since each comes from its own case of the switch.
    if (auto other = labelled_by ? labelled_by : container) {
        out->vt = VT_UNKNOWN;
        out->punkVal = static_cast<IRawElementProviderSimple*>(make_node(shared_, *other));
    }
    return S_OK;
}

// The target is found under the lock and its Node is made afterwards. A direction with no target
// returns S_OK with a null out, which tells UI Automation there is none.
HRESULT Node::Navigate(NavigateDirection direction, IRawElementProviderFragment** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::optional<std::uint64_t> target;
    {
        std::lock_guard lock(shared_->mutex);
        const A11yNode* node = shared_->tree.find(id_);
        if (!node) return kElementNotAvailable;
        switch (direction) {
        case NavigateDirection_Parent: target = node->parent; break;
        case NavigateDirection_FirstChild:
        case NavigateDirection_LastChild:
            if (const auto kids = shared_->tree.children(id_); !kids.empty()) {
                target = direction == NavigateDirection_FirstChild ? kids.front() : kids.back();
            }
            break;
        case NavigateDirection_NextSibling:
        case NavigateDirection_PreviousSibling:
            if (!node->parent) break;  // the host window's siblings are not ours
            if (const auto index = shared_->tree.index_in_parent(id_)) {
                const auto kids = shared_->tree.children(node->parent);
                // The second of three children, at index 1, goes to index 2 for next and index 0
                // for previous; the bounds checks stop at either end.
                if (direction == NavigateDirection_NextSibling && *index + 1 < kids.size()) target = kids[*index + 1];
                if (direction == NavigateDirection_PreviousSibling && *index > 0) target = kids[*index - 1];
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
    // x and y are screen coordinates; subtracting the client origin puts them in the tree's client
    // space.
    const double cx = x - origin.x;
    const double cy = y - origin.y;
    std::optional<std::uint64_t> hit;
    {
        std::lock_guard lock(shared_->mutex);
        // The root stays the answer when no node holds the point.
        hit = shared_->tree.root();
        // Children come after their parents: the last node that holds the
        // point is the innermost one.
        const IndexedTree& tree = shared_->tree;
        // The ids from tree.top() are pushed reversed so the first one pops first, making the walk
        // preorder.
        std::vector<std::uint64_t> stack(tree.top().rbegin(), tree.top().rend());
        while (!stack.empty()) {
            const std::uint64_t id = stack.back();
            stack.pop_back();
            const A11yNode* node = tree.find(id);
            // An id that is listed but not found is skipped together with its children.
            if (!node) continue;
            const auto& b = node->bounds;
            // Boxes with no width or height never match, and the right and bottom edges are
            // exclusive: a box 10 wide at x 0 holds x from 0 up to but not including 10.
            if (b.width > 0 && b.height > 0 && cx >= b.x && cx < b.x + b.width && cy >= b.y && cy < b.y + b.height) {
                hit = id;
            }
            const auto kids = tree.children(id);
            // Children are pushed reversed so they pop in order, before any later sibling of their
            // parent.
            stack.insert(stack.end(), kids.rbegin(), kids.rend());
        }
    }
    // A point outside every box returns the root, and an empty tree returns nothing.
    if (hit) *out = static_cast<IRawElementProviderFragment*>(make_node(shared_, *hit));
    return S_OK;
}

}  // namespace orlune::uia
