// The ATK objects of the published nodes: made when a client first asks
// for a node, dropped when it leaves the tree. Each answers from the tree
// last published, by its node's id.
#include <cstddef>
#include <optional>

#include "atspi/atspi_linux.h"
#include "common/text.h"

namespace orlune::atspi {

// The tree every object answers from. While it is null, all queries return empty or no results.
const IndexedTree* g_published = nullptr;
// The root object, which is the parent of top-level nodes. It has no node of its own, so queries
// test for it separately.
AtkObject* g_app = nullptr;
// Maps node ids to their created objects. The map holds one reference to each object, which forget
// releases.
std::unordered_map<std::uint64_t, AtkObject*> g_objects;
// Atomics, so that another thread may update these. When set, g_window_active adds ACTIVE to
// window nodes.
std::atomic<bool> g_window_active{false};
// The window's screen position, added to node bounds when screen coordinates are asked for.
std::atomic<int> g_origin_x{0};
std::atomic<int> g_origin_y{0};

namespace {

// Any role without a case here becomes ATK_ROLE_UNKNOWN.
AtkRole atk_role_of(A11yRole role) {
    switch (role) {
    case A11yRole::Window: return ATK_ROLE_FRAME;
    case A11yRole::Group: return ATK_ROLE_PANEL;
    case A11yRole::Label: return ATK_ROLE_LABEL;
    case A11yRole::Button: return ATK_ROLE_PUSH_BUTTON;
    case A11yRole::TextInput: return ATK_ROLE_ENTRY;
    case A11yRole::MultilineText: return ATK_ROLE_TEXT;
    case A11yRole::TextRun: return ATK_ROLE_STATIC;
    case A11yRole::List: return ATK_ROLE_LIST;
    case A11yRole::ListItem: return ATK_ROLE_LIST_ITEM;
    }
    return ATK_ROLE_UNKNOWN;
}

}  // namespace

// Returns null for an object whose id was cleared by forget, when no tree is published, or when
// the id is no longer in the tree, so a stale object answers as empty.
const A11yNode* node_of(gpointer obj) {
    auto* self = reinterpret_cast<OrluneAtkNode*>(obj);
    if (!self->has_id || !g_published) return nullptr;
    return g_published->find(self->id);
}

// Decides which nodes get the text interface. A label qualifies only when it carries a value or is
// live.
bool has_text(const A11yNode& node) {
    switch (node.role) {
    case A11yRole::TextInput:
    case A11yRole::MultilineText:
    case A11yRole::TextRun: return true;
    case A11yRole::Label: return node.value.has_value() || node.live != A11yLive::Off;
    default: return false;
    }
}

// Creates objects lazily and caches them by id. The type (text, window or plain node) is fixed at
// creation. A cached hit returns the object without adding a reference, so callers that hand the
// object out take their own reference, as node_ref_child does.
AtkObject* object_for(std::uint64_t id) {
    if (auto it = g_objects.find(id); it != g_objects.end()) return it->second;
    const A11yNode* node = g_published ? g_published->find(id) : nullptr;
    if (!node) return nullptr;
    const GType type = has_text(*node)                  ? orlune_atk_text_get_type()
                       : node->role == A11yRole::Window ? orlune_atk_window_get_type()
                                                        : orlune_atk_node_get_type();
    auto* obj = ATK_OBJECT(g_object_new(type, nullptr));
    auto* self = reinterpret_cast<OrluneAtkNode*>(obj);
    self->id = id;
    self->has_id = true;
    // Character count, caret and anchor are stored when the object is created. With no caret, the
    // anchor equals the caret, which is 0.
    self->char_count = node->value ? static_cast<int>(char_count(*node->value)) : 0;
    self->caret = node->caret ? static_cast<int>(node->caret->offset) : 0;
    self->anchor = node->caret ? static_cast<int>(node->caret->anchor) : self->caret;
    // A masked node becomes password text whatever its role.
    atk_object_set_role(obj, node->masked ? ATK_ROLE_PASSWORD_TEXT : atk_role_of(node->role));
    atk_object_set_name(obj, node->label.str().c_str());
    // The parent's object is made first, recursing up the chain, so every ancestor exists. Nodes
    // with no parent hang from g_app.
    AtkObject* parent = node->parent ? object_for(*node->parent) : g_app;
    if (parent) atk_object_set_parent(obj, parent);
    g_objects.emplace(id, obj);
    return obj;
}

// Removes the object from the cache, tells its parent the child was removed, and marks the object
// defunct. It then clears has_id so that any holder still keeping a reference gets empty answers,
// and finally drops the cache's reference. An unknown id does nothing.
void forget(std::uint64_t id) {
    auto it = g_objects.find(id);
    if (it == g_objects.end()) return;
    AtkObject* obj = it->second;
    g_objects.erase(it);
    AtkObject* parent = atk_object_get_parent(obj);
    if (parent) g_signal_emit_by_name(parent, "children-changed::remove", -1, obj);
    atk_object_notify_state_change(obj, ATK_STATE_DEFUNCT, TRUE);
    reinterpret_cast<OrluneAtkNode*>(obj)->has_id = false;
    g_object_unref(obj);
}

// A node without a value has empty text.
std::u32string text_of(const A11yNode& node) {
    if (node.value) return to_u32(*node.value);
    return {};
}

// The root reports -1, as does an object whose node is gone or has no position in the tree.
gint node_index_in_parent(AtkObject* obj) {
    if (obj == g_app) return -1;
    const A11yNode* node = node_of(obj);
    if (!node) return -1;
    const auto index = g_published->index_in_parent(node->id);
    return index ? static_cast<gint>(*index) : -1;
}

// Each name and value is duplicated into the new attribute. Prepending means the set lists
// attributes in the reverse order of the calls.
AtkAttributeSet* add_attribute(AtkAttributeSet* set, const char* name, const char* value) {
    auto* attr = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    attr->name = g_strdup(name);
    attr->value = g_strdup(value);
    return g_slist_prepend(set, attr);
}

// Node bounds are in window coordinates; screen coordinates add the window origin. A missing node
// gives the default rectangle, and any out pointer may be null.
void component_extents(AtkComponent* component, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
    const A11yNode* node = node_of(component);
    const A11yRect r = node ? node->bounds : A11yRect{};
    const bool screen = coords == ATK_XY_SCREEN;
    if (x) *x = static_cast<gint>(r.x) + (screen ? g_origin_x.load() : 0);
    if (y) *y = static_cast<gint>(r.y) + (screen ? g_origin_y.load() : 0);
    if (w) *w = static_cast<gint>(r.width);
    if (h) *h = static_cast<gint>(r.height);
}

namespace {

// ---- AtkObject ----

gint node_n_children(AtkObject* obj) {
    // The root's children are the tree's top-level nodes.
    if (obj == g_app) return g_published ? static_cast<gint>(g_published->top().size()) : 0;
    auto* self = reinterpret_cast<OrluneAtkNode*>(obj);
    if (!self->has_id || !g_published) return 0;
    return static_cast<gint>(g_published->children(self->id).size());
}

// Returns a new reference, creating the child's object if needed. A negative or out-of-range index
// gives null.
AtkObject* node_ref_child(AtkObject* obj, gint i) {
    if (!g_published || i < 0) return nullptr;
    std::optional<std::uint64_t> id;
    if (obj != g_app) {
        auto* self = reinterpret_cast<OrluneAtkNode*>(obj);
        if (!self->has_id) return nullptr;
        id = self->id;
    }
    const auto kids = g_published->children(id);
    if (static_cast<std::size_t>(i) >= kids.size()) return nullptr;
    AtkObject* child = object_for(kids[static_cast<std::size_t>(i)]);
    return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

// A node that has gone reports only DEFUNCT. The root has no node, so it gets an empty set
// instead.
AtkStateSet* node_ref_state_set(AtkObject* obj) {
    AtkStateSet* set = atk_state_set_new();
    const A11yNode* node = node_of(obj);
    if (!node) {
        if (obj != g_app) atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    if (node->enabled) {
        atk_state_set_add_state(set, ATK_STATE_ENABLED);
        atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
    }
    // An expanded value that is present makes the node expandable, and true makes it expanded.
    // selected works the same way below.
    if (node->expanded) {
        atk_state_set_add_state(set, ATK_STATE_EXPANDABLE);
        if (*node->expanded) atk_state_set_add_state(set, ATK_STATE_EXPANDED);
    }
    atk_state_set_add_state(set, ATK_STATE_VISIBLE);
    atk_state_set_add_state(set, ATK_STATE_SHOWING);
    switch (node->role) {
    case A11yRole::Window:
        if (g_window_active) atk_state_set_add_state(set, ATK_STATE_ACTIVE);
        break;
    case A11yRole::Button:
    case A11yRole::ListItem: atk_state_set_add_state(set, ATK_STATE_FOCUSABLE); break;
    case A11yRole::TextInput:
        atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
        atk_state_set_add_state(set, ATK_STATE_SINGLE_LINE);
        // An entry is editable only when it is not read-only. Read-only nodes of any role get
        // READ_ONLY below.
        if (!node->read_only) atk_state_set_add_state(set, ATK_STATE_EDITABLE);
        break;
    case A11yRole::MultilineText:
        atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
        atk_state_set_add_state(set, ATK_STATE_MULTI_LINE);
        break;
    default: break;
    }
    if (node->read_only) atk_state_set_add_state(set, ATK_STATE_READ_ONLY);
    if (node->selected) {
        atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
        if (*node->selected) atk_state_set_add_state(set, ATK_STATE_SELECTED);
    }
    // Focus comes from the published tree's focus id.
    if (g_published->focus() == node->id) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
    return set;
}

// Live nodes carry four attributes that share one politeness level: assertive unless the node is
// polite. Nodes that are not live carry none.
AtkAttributeSet* node_attributes(AtkObject* obj) {
    const A11yNode* node = node_of(obj);
    if (!node || node->live == A11yLive::Off) return nullptr;
    const char* politeness = node->live == A11yLive::Polite ? "polite" : "assertive";
    AtkAttributeSet* set = nullptr;
    set = add_attribute(set, "live", politeness);
    set = add_attribute(set, "container-live", politeness);
    set = add_attribute(set, "atomic", "true");
    set = add_attribute(set, "container-atomic", "true");
    return set;
}

// Creates the label's object if needed. A labelled_by id missing from the tree adds no relation.
AtkRelationSet* node_relations(AtkObject* obj) {
    AtkRelationSet* set = atk_relation_set_new();
    const A11yNode* node = node_of(obj);
    if (node && node->labelled_by) {
        if (AtkObject* label = object_for(*node->labelled_by)) {
            atk_relation_set_add_relation_by_type(set, ATK_RELATION_LABELLED_BY, label);
        }
    }
    return set;
}

// ---- AtkComponent ----

void component_init(gpointer g_iface, gpointer) {
    static_cast<AtkComponentIface*>(g_iface)->get_extents = component_extents;
}

// Overrides AtkObject's methods for every node type. The component interface is attached in
// orlune_atk_node_get_type.
void node_class_init(gpointer klass, gpointer) {
    auto* object_class = ATK_OBJECT_CLASS(klass);
    object_class->get_n_children = node_n_children;
    object_class->ref_child = node_ref_child;
    object_class->get_index_in_parent = node_index_in_parent;
    object_class->ref_state_set = node_ref_state_set;
    object_class->get_attributes = node_attributes;
    object_class->ref_relation_set = node_relations;
}

}  // namespace
}  // namespace orlune::atspi

extern "C" {

// The type is registered on the first call and kept in the static variable. AtkComponent comes
// with it, so every node reports its extents.
GType orlune_atk_node_get_type() {
    static GType type = 0;
    if (!type) {
        GTypeInfo info{};
        info.class_size = sizeof(OrluneAtkNodeClass);
        info.class_init = orlune::atspi::node_class_init;
        info.instance_size = sizeof(OrluneAtkNode);
        type = g_type_register_static(ATK_TYPE_OBJECT, "OrluneAtkNode", &info, GTypeFlags(0));
        GInterfaceInfo component{orlune::atspi::component_init, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &component);
    }
    return type;
}

// Without a class_init of its own, the window type inherits the node methods. It adds AtkWindow
// with no methods filled in.
GType orlune_atk_window_get_type() {
    static GType type = 0;
    if (!type) {
        GTypeInfo info{};
        info.class_size = sizeof(OrluneAtkNodeClass);
        info.instance_size = sizeof(OrluneAtkNode);
        type = g_type_register_static(orlune_atk_node_get_type(), "OrluneAtkWindow", &info, GTypeFlags(0));
        GInterfaceInfo window{nullptr, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_WINDOW, &window);
    }
    return type;
}

// A node subtype that adds AtkText through text_init. object_for picks it for nodes that pass
// has_text.
GType orlune_atk_text_get_type() {
    static GType type = 0;
    if (!type) {
        GTypeInfo info{};
        info.class_size = sizeof(OrluneAtkNodeClass);
        info.instance_size = sizeof(OrluneAtkNode);
        type = g_type_register_static(orlune_atk_node_get_type(), "OrluneAtkText", &info, GTypeFlags(0));
        GInterfaceInfo text{orlune::atspi::text_init, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_TEXT, &text);
    }
    return type;
}
}
