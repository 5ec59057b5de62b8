// Publishing: each new tree goes to the fragments, and the events for what
// changed since the last one go to the clients listening.
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/a11y/tree_delta.h"
#include "app/a11y/tree_diff.h"
#include "uia/uia_fragment_win.h"

namespace orlune::uia {

// hwnd and api are written here, before any fragment can be made from shared_, and this file never
// writes them again.
UiaTree::UiaTree(HWND hwnd, UiaApi api) : shared_(std::make_shared<SharedTree>()) {
    shared_->hwnd = hwnd;
    shared_->api = api;
}

UiaTree::~UiaTree() = default;

// The lock covers only the read of the root id. The fragment is made after it is released, and
// make_node hands back the reference the caller now owns.
IRawElementProviderSimple* UiaTree::root_provider() const {
    std::optional<std::uint64_t> root;
    {
        std::lock_guard lock(shared_->mutex);
        root = shared_->tree.root();
    }
    if (!root) return nullptr;
    return static_cast<IRawElementProviderSimple*>(make_node(shared_, *root));
}

// The copy lets take() swap nodes out without touching the caller's tree.
void UiaTree::publish(const A11yTree& tree) {
    A11yTree copy = tree;
    take(copy);
}

// The delta feeds the fragments' tree. The diff lists only what is worth announcing. When neither
// the nodes, the focus nor the window's activity moved, the shared tree already matches and
// nothing is done.
void UiaTree::take(A11yTree& next) {
    // Bounds and the focus leaving every node are no change to announce,
    // but the fragments must still see them.
    const auto delta = a11y_tree_delta(last_, next);
    if (delta.nodes_unchanged() && delta.focus == last_.focus && delta.window_active == last_.window_active) return;
    const auto changes = diff_a11y_trees(last_, next);
    {
        std::lock_guard lock(shared_->mutex);
        shared_->tree.apply(delta);
    }
    // The frame's tree is kept for the next diff; the last one is read below.
    std::swap(last_, next);
    const A11yTree& tree = last_;
    const A11yTree& before = next;
    const UiaApi& api = shared_->api;
    // When listening is not loaded, clients are assumed to be listening and events are raised
    // anyway.
    if (changes.empty() || !api.raise_event || (api.listening && !api.listening())) return;
    // The nodes the events name, found by id once.
    std::unordered_map<std::uint64_t, const A11yNode*> now;
    std::unordered_map<std::uint64_t, const A11yNode*> was;
    for (const auto& change : changes) {
        now.emplace(change.id, nullptr);
        was.emplace(change.id, nullptr);
    }
    for (const auto& node : tree.nodes) {
        if (auto it = now.find(node.id); it != now.end()) it->second = &node;
    }
    for (const auto& node : before.nodes) {
        if (auto it = was.find(node.id); it != was.end()) it->second = &node;
    }

    // make_node returns a referenced fragment, so it is released right after the event.
    auto raise = [&](std::uint64_t id, EVENTID event) {
        Node* node = make_node(shared_, id);
        api.raise_event(static_cast<IRawElementProviderSimple*>(node), event);
        node->Release();
    };
    // Both BSTRs are owned by the VARIANTs and freed by VariantClear after the call.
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

    // Boolean VARIANTs own nothing, so they need no VariantClear.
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
        const A11yNode* node = now[change.id];
        if (!node) continue;
        const A11yNode* old = was[change.id];
        switch (change.kind) {
        case A11yChangeKind::Live: raise(change.id, kLiveRegionChangedEvent); break;
        case A11yChangeKind::Focus: raise(change.id, kFocusChangedEvent); break;
        case A11yChangeKind::Name:
            // A node new in this frame has no old name, so the old value is sent as empty text.
            raise_text_property(change.id, kNameProperty, old ? node_name(*old) : "", node_name(*node));
            break;
        case A11yChangeKind::Value:
            // Only text inputs carry a Value property, but every role with text announces the text
            // change.
            if (node->role == A11yRole::TextInput) {
                raise_text_property(change.id, kValueValueProperty, old ? old->value.value_or("") : "",
                                    node->value.value_or(""));
            }
            if (has_text(node->role)) raise(change.id, kTextChangedEvent);
            break;
        case A11yChangeKind::State:
            // State changes are compared field by field, so they need the node's old copy.
            if (!old) break;
            if (old->enabled != node->enabled) {
                raise_bool_property(change.id, kIsEnabledProperty, old->enabled, node->enabled);
            }
            // This fires only when the new state is set. A missing old state counts as collapsed:
            // unset to true sends Collapsed (0) then Expanded (1).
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
            // As with expansion, an unset old state reads as not selected, and the property is
            // sent only when the new state is set.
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
        // Structure changes raise nothing here.
        case A11yChangeKind::Added:
        case A11yChangeKind::Removed: break;
        }
    }
}

}  // namespace orlune::uia
