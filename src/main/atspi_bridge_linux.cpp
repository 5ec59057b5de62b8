// The accessibility tree published over AT-SPI through ATK and atk-bridge.
// The GLib main loop runs on a thread of its own: pumped from the frame loop
// it would answer a screen reader only when a frame runs, and a full tree
// read would take seconds. The GUI thread diffs each frame's tree and hands
// over the tree and its changes under a lock; every ATK object lives on the
// GLib thread.
#include <atk-bridge.h>
#include <atk/atk.h>
#include <glib.h>
#include <pthread.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/log.h"

#include "a11y_bridge.h"
#include "app/a11y/a11y_text_edit.h"
#include "app/a11y/a11y_text_units.h"
#include "app/a11y/a11y_tree.h"
#include "app/a11y/tree_diff.h"
#include "common/text.h"

namespace orlune {
namespace {

class AtspiBridge;

// The published state, owned by the GLib thread.
struct Published {
    // The tree last handed over by the GUI thread. The maps below are derived from it and match it
    // only after rebuild(), so every assignment to tree must be followed by a rebuild.
    A11yTree tree;
    // Maps a node id to its position in tree.nodes. Positions go stale as soon as tree is
    // replaced.
    std::unordered_map<std::uint64_t, std::size_t> index;
    // Maps a parent id to its child ids, in the order the nodes appear in tree.nodes. That order
    // gives each child its index in its parent.
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> children;
    std::vector<std::uint64_t> top;  // nodes without a parent

    // Recomputes index, children and top in one pass over the nodes. With a duplicate id, index
    // keeps the later position, but the id is listed twice among its parent's children. A node
    // whose parent id is not in the tree is still filed under that id, not in top.
    void rebuild() {
        index.clear();
        children.clear();
        top.clear();
        for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
            const auto& node = tree.nodes[i];
            index[node.id] = i;
            if (node.parent) children[*node.parent].push_back(node.id);
            else top.push_back(node.id);
        }
    }
    // Returns a pointer into tree.nodes, valid only until tree is next replaced. Returns nullptr
    // for an id not in the tree.
    const A11yNode* find(std::uint64_t id) const {
        auto it = index.find(id);
        return it == index.end() ? nullptr : &tree.nodes[it->second];
    }
    // Gives the children of id, or the parentless nodes when id is empty. An id with no children
    // gets a shared empty vector, so callers can always hold the returned reference.
    const std::vector<std::uint64_t>& kids(std::optional<std::uint64_t> id) const {
        static const std::vector<std::uint64_t> none;
        if (!id) return top;
        auto it = children.find(*id);
        return it == children.end() ? none : it->second;
    }
};

// Set by run() once published_ is built and cleared before that thread ends. The ATK callbacks
// check it and answer empty or defunct while it is null.
Published* g_published = nullptr;  // GLib thread only
// The application root that atk-bridge reaches through util_root. Nodes without a parent hang
// under it.
AtkObject* g_app = nullptr;
// Written only by window_activation on the GLib thread. Read by node_ref_state_set to mark window
// nodes active.
std::atomic<bool> g_window_active{false};
// The window's place on the screen, for screen coordinates.
std::atomic<int> g_origin_x{0};
// Written by publish on the GUI thread every frame and read on the GLib thread by
// component_extents, hence atomic.
std::atomic<int> g_origin_y{0};

}  // namespace
}  // namespace orlune

using orlune::A11yNode;
using orlune::A11yRole;

extern "C" {

// Instance layout shared by all three registered types. parent must be the first member so the
// casts between AtkObject and this struct hold.
struct OrluneAtkNode {
    AtkObject parent;
    // The node this object stands for. has_id turns false in forget(), after which every callback
    // treats the object as gone.
    std::uint64_t id;
    bool has_id;
    int char_count;  // last text length announced to the bus
    int caret;       // last caret and selection anchor announced
    // Equal to caret when nothing is selected. Compared with caret in caret_moved to tell whether
    // the selection changed.
    int anchor;
};
struct OrluneAtkNodeClass {
    AtkObjectClass parent_class;
};

// Declared here because object_for needs them before the callbacks they install are defined.
static GType orlune_atk_node_get_type();
static GType orlune_atk_text_get_type();
static GType orlune_atk_window_get_type();
}

namespace orlune {
namespace {

// One ATK object per node id that was asked for, created lazily by object_for. The map holds one
// reference to each, released by forget or at the end of run().
std::unordered_map<std::uint64_t, AtkObject*> g_objects;  // GLib thread only

// Resolves an ATK object to its node in the current published tree. Returns nullptr once the
// object is forgotten, before run() has published, or after the id has left the tree.
const A11yNode* node_of(gpointer obj) {
    auto* self = reinterpret_cast<OrluneAtkNode*>(obj);
    if (!self->has_id || !g_published) return nullptr;
    return g_published->find(self->id);
}

// Decides which nodes get the AtkText type. A label counts only when it has a value or is live, so
// a plain label is read through its name alone.
bool has_text(const A11yNode& node) {
    switch (node.role) {
    case A11yRole::TextInput:
    case A11yRole::MultilineText:
    case A11yRole::TextRun: return true;
    case A11yRole::Label: return node.value.has_value() || node.live != A11yLive::Off;
    default: return false;
    }
}

// Masked nodes override this with the password-text role in object_for. Any role not listed falls
// through to ATK_ROLE_UNKNOWN.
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

// Returns the cached object, or builds one for a node of the published tree. The GType is fixed at
// creation, so a node whose has_text answer changes later keeps its first type. Parents are built
// first by recursion, so asking for a deep node creates its whole ancestor chain. The returned
// pointer is borrowed from g_objects.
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
    // Seeds the announced length, caret and anchor from the node as it is now. The first later
    // change is then measured against what the object showed when it was created.
    self->char_count = node->value ? static_cast<int>(char_count(*node->value)) : 0;
    self->caret = node->caret ? static_cast<int>(node->caret->offset) : 0;
    self->anchor = node->caret ? static_cast<int>(node->caret->anchor) : self->caret;
    atk_object_set_role(obj, node->masked ? ATK_ROLE_PASSWORD_TEXT : atk_role_of(node->role));
    atk_object_set_name(obj, node->label.c_str());
    // A parent id that is not in the tree yields no object, and the new object is left without a
    // parent.
    AtkObject* parent = node->parent ? object_for(*node->parent) : g_app;
    if (parent) atk_object_set_parent(obj, parent);
    g_objects.emplace(id, obj);
    return obj;
}

// Drops a node's object in order: it tells the parent the child left, marks the object defunct,
// clears has_id so late client calls see nothing, then releases the map's reference. An id with no
// object is ignored, so a second call is harmless.
void forget(std::uint64_t id) {
    auto it = g_objects.find(id);
    if (it == g_objects.end()) return;
    AtkObject* obj = it->second;
    g_objects.erase(it);
    AtkObject* parent = atk_object_get_parent(obj);
    // The index is -1 because the node is already gone from the published tree and has no position
    // to report.
    if (parent) g_signal_emit_by_name(parent, "children-changed::remove", -1, obj);
    atk_object_notify_state_change(obj, ATK_STATE_DEFUNCT, TRUE);
    reinterpret_cast<OrluneAtkNode*>(obj)->has_id = false;
    g_object_unref(obj);
}

// Text as code points, the unit every AtkText offset here counts in. A node without a value has
// empty text.
std::u32string text_of(const A11yNode& node) {
    if (node.value) return to_u32(*node.value);
    return {};
}

// ---- AtkObject ----

gint node_n_children(AtkObject* obj) {
    // The root counts the top-level nodes. Before publishing, or after shutdown, it has none.
    if (obj == g_app) return g_published ? static_cast<gint>(g_published->top.size()) : 0;
    auto* self = reinterpret_cast<OrluneAtkNode*>(obj);
    if (!self->has_id || !g_published) return 0;
    return static_cast<gint>(g_published->kids(self->id).size());
}

// Returns a new reference, as ref_child requires; the cache keeps its own. A negative or too-large
// index gives nullptr.
AtkObject* node_ref_child(AtkObject* obj, gint i) {
    if (!g_published || i < 0) return nullptr;
    std::optional<std::uint64_t> id;
    if (obj != g_app) {
        auto* self = reinterpret_cast<OrluneAtkNode*>(obj);
        if (!self->has_id) return nullptr;
        id = self->id;
    }
    // For the root, id stays empty, which kids() reads as the top-level list.
    const auto& kids = g_published->kids(id);
    if (static_cast<std::size_t>(i) >= kids.size()) return nullptr;
    AtkObject* child = object_for(kids[static_cast<std::size_t>(i)]);
    return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

// Finds the object by a linear search among its siblings. Returns -1 for the root and for an
// object whose node is gone.
gint node_index_in_parent(AtkObject* obj) {
    if (obj == g_app) return -1;
    const A11yNode* node = node_of(obj);
    if (!node) return -1;
    const auto& kids = g_published->kids(node->parent);
    auto it = std::find(kids.begin(), kids.end(), node->id);
    return it == kids.end() ? -1 : static_cast<gint>(it - kids.begin());
}

// The set is rebuilt from the node on every call, so it matches the tree even where no change
// signal was sent. The root, which has no node, gets an empty set; any other object without a node
// is defunct.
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
    // expanded is optional. Absent means the node cannot expand; present but false means it is
    // collapsed.
    if (node->expanded) {
        atk_state_set_add_state(set, ATK_STATE_EXPANDABLE);
        if (*node->expanded) atk_state_set_add_state(set, ATK_STATE_EXPANDED);
    }
    // Every node in the published tree is reported visible and showing.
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
        // A single-line entry is editable unless it is read-only. Multi-line text never gets the
        // editable state here.
        if (!node->read_only) atk_state_set_add_state(set, ATK_STATE_EDITABLE);
        break;
    case A11yRole::MultilineText:
        atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
        atk_state_set_add_state(set, ATK_STATE_MULTI_LINE);
        break;
    default: break;
    }
    if (node->read_only) atk_state_set_add_state(set, ATK_STATE_READ_ONLY);
    // Follows the same optional scheme as expanded: present makes the node selectable, true makes
    // it selected.
    if (node->selected) {
        atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
        if (*node->selected) atk_state_set_add_state(set, ATK_STATE_SELECTED);
    }
    // Focus is read from the published tree rather than from focus_. A client querying between the
    // rebuild and the focus event therefore already sees it.
    if (g_published->tree.focus == node->id) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
    return set;
}

// Prepends, so the list comes out in the reverse order of the calls. Both strings are copied with
// g_strdup, and the whole set belongs to the caller.
AtkAttributeSet* add_attribute(AtkAttributeSet* set, const char* name, const char* value) {
    auto* attr = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    attr->name = g_strdup(name);
    attr->value = g_strdup(value);
    return g_slist_prepend(set, attr);
}

// Only live nodes carry attributes. These mark the node and its container live with the node's
// politeness, and atomic, so the whole text is read on each change.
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

// The labelling node's object is created on demand if no client has asked for it yet. A
// labelled_by id that is not in the tree adds no relation.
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

void component_extents(AtkComponent* component, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
    // A vanished node reports a default-constructed rectangle. Bounds are relative to the window,
    // and screen coordinates add its position: a node at x 10 in a window at x 200 reports 210.
    const A11yNode* node = node_of(component);
    const A11yRect r = node ? node->bounds : A11yRect{};
    const bool screen = coords == ATK_XY_SCREEN;
    if (x) *x = static_cast<gint>(r.x) + (screen ? g_origin_x.load() : 0);
    if (y) *y = static_cast<gint>(r.y) + (screen ? g_origin_y.load() : 0);
    if (w) *w = static_cast<gint>(r.width);
    if (h) *h = static_cast<gint>(r.height);
}

// Only get_extents is supplied; the rest of AtkComponent keeps its defaults.
void component_init(gpointer g_iface, gpointer) {
    static_cast<AtkComponentIface*>(g_iface)->get_extents = component_extents;
}

// ---- AtkText ----

gchar* slice(const std::u32string& text, std::size_t start, std::size_t end) {
    // Clamps both ends into the text, and end to no less than start, so any range yields a string,
    // possibly empty. On "abc", start 5 and end 2 give "". The result is freshly allocated UTF-8
    // that the caller frees.
    start = std::min(start, text.size());
    end = std::clamp(end, start, text.size());
    return g_strdup(to_utf8(std::u32string_view(text).substr(start, end - start)).c_str());
}

// A negative end means up to the end of the text; a negative start is taken as 0.
gchar* text_get_text(AtkText* obj, gint start, gint end) {
    const A11yNode* node = node_of(obj);
    if (!node) return g_strdup("");
    const auto text = text_of(*node);
    const std::size_t s = static_cast<std::size_t>(std::max(start, 0));
    const std::size_t e = end < 0 ? text.size() : static_cast<std::size_t>(end);
    return slice(text, s, e);
}

// Read fresh from the published node, not from the cached char_count, which only tracks what was
// last announced.
gint text_char_count(AtkText* obj) {
    const A11yNode* node = node_of(obj);
    return node && node->value ? static_cast<gint>(char_count(*node->value)) : 0;
}

// An offset outside the text gives 0 rather than failing.
gunichar text_char_at(AtkText* obj, gint offset) {
    const A11yNode* node = node_of(obj);
    if (!node || offset < 0) return 0;
    const auto text = text_of(*node);
    return static_cast<std::size_t>(offset) < text.size() ? text[static_cast<std::size_t>(offset)] : 0;
}

gint text_caret(AtkText* obj) {
    const A11yNode* node = node_of(obj);
    if (!node) return 0;
    if (node->caret) return static_cast<gint>(node->caret->offset);
    // Without a caret, an entry is taken as typed up to its end and any
    // other text is read from its start.
    return node->role == A11yRole::TextInput ? text_char_count(obj) : 0;
}

// The selected span, when something is selected.
std::optional<std::pair<std::size_t, std::size_t>> selection_of(const A11yNode& node) {
    // A caret whose anchor equals its offset is a bare cursor, not a selection.
    if (!node.caret || node.caret->anchor == node.caret->offset) return std::nullopt;
    const auto [offset, anchor] = *node.caret;
    // Ordered low to high whichever way the selection was made: offset 2 with anchor 7 gives 2 to
    // 7.
    return std::pair{std::min(anchor, offset), std::max(anchor, offset)};
}

// start and end are reset first, so every early return leaves them at 0. An offset equal to the
// text length is allowed, so a caret at the end still finds the last unit. Unit bounds come from
// a11y_text_unit_at, in code points.
gchar* unit_at(AtkText* obj, gint offset, A11yTextUnit unit, gint* start, gint* end) {
    *start = *end = 0;
    const A11yNode* node = node_of(obj);
    if (!node) return g_strdup("");
    const auto text = text_of(*node);
    if (offset < 0 || static_cast<std::size_t>(offset) > text.size()) return g_strdup("");
    const auto span = a11y_text_unit_at(text, static_cast<std::size_t>(offset), unit);
    *start = static_cast<gint>(span.start);
    *end = static_cast<gint>(span.end);
    return slice(text, span.start, span.end);
}

// Every granularity other than character and word, such as sentence or paragraph, falls back to
// lines.
gchar* text_string_at(AtkText* obj, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
    switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR: return unit_at(obj, offset, A11yTextUnit::Character, start, end);
    case ATK_TEXT_GRANULARITY_WORD: return unit_at(obj, offset, A11yTextUnit::Word, start, end);
    default: return unit_at(obj, offset, A11yTextUnit::Line, start, end);
    }
}

// Word-start and word-end boundaries share one word unit. Sentence and line boundaries all map to
// lines.
gchar* text_at(AtkText* obj, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR: return unit_at(obj, offset, A11yTextUnit::Character, start, end);
    case ATK_TEXT_BOUNDARY_WORD_START:
    case ATK_TEXT_BOUNDARY_WORD_END: return unit_at(obj, offset, A11yTextUnit::Word, start, end);
    default: return unit_at(obj, offset, A11yTextUnit::Line, start, end);
    }
}

// The offset is ignored, so every character reports the whole node's box.
void text_char_extents(AtkText* obj, gint, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
    component_extents(ATK_COMPONENT(obj), x, y, w, h, coords);
}

// Always answers offset 0, whatever the point.
gint text_offset_at_point(AtkText*, gint, gint, AtkCoordType) { return 0; }
// There is at most one selection, derived from the caret and its anchor.
gint text_n_selections(AtkText* obj) {
    const A11yNode* node = node_of(obj);
    return node && selection_of(*node) ? 1 : 0;
}

// Only index 0 exists. Any other index, or no selection at all, returns nullptr with start and end
// left at 0.
gchar* text_selection(AtkText* obj, gint selection, gint* start, gint* end) {
    *start = *end = 0;
    const A11yNode* node = node_of(obj);
    const auto span = node ? selection_of(*node) : std::nullopt;
    if (!span || selection != 0) return nullptr;
    *start = static_cast<gint>(span->first);
    *end = static_cast<gint>(span->second);
    return slice(text_of(*node), span->first, span->second);
}

// The text has one look throughout: a single run over the whole text.
// Screen readers split a line at run boundaries, so a run must cover what
// they read; an empty range would leave every line silent.
AtkAttributeSet* text_run_attributes(AtkText* obj, gint offset, gint* start, gint* end) {
    // Inside the text, the run covers 0 to count. An offset outside it gets an empty run at the
    // nearest end: with count 5, offset 9 gives start = end = 5, and offset -3 gives 0.
    const gint count = text_char_count(obj);
    *start = 0;
    *end = count;
    if (offset < 0 || offset > count) *start = *end = std::clamp(offset, 0, count);
    return nullptr;
}

// Every text object reports a single default attribute, its language.
AtkAttributeSet* text_default_attributes(AtkText*) { return add_attribute(nullptr, "language", "fr"); }

// Any AtkText slot not set here keeps the interface default.
void text_init(gpointer g_iface, gpointer) {
    auto* iface = static_cast<AtkTextIface*>(g_iface);
    iface->get_text = text_get_text;
    iface->get_character_count = text_char_count;
    iface->get_character_at_offset = text_char_at;
    iface->get_caret_offset = text_caret;
    iface->get_string_at_offset = text_string_at;
    iface->get_text_at_offset = text_at;
    iface->get_character_extents = text_char_extents;
    iface->get_offset_at_point = text_offset_at_point;
    iface->get_n_selections = text_n_selections;
    iface->get_selection = text_selection;
    iface->get_run_attributes = text_run_attributes;
    iface->get_default_attributes = text_default_attributes;
}

// Installed on the base type. The window and text types derive from it and inherit these
// callbacks.
void node_class_init(gpointer klass, gpointer) {
    auto* object_class = ATK_OBJECT_CLASS(klass);
    object_class->get_n_children = node_n_children;
    object_class->ref_child = node_ref_child;
    object_class->get_index_in_parent = node_index_in_parent;
    object_class->ref_state_set = node_ref_state_set;
    object_class->get_attributes = node_attributes;
    object_class->ref_relation_set = node_relations;
}

// ---- AtkUtil ----

// ---- Key events ----
// atk-bridge registers its listener here; it forwards each key to the
// screen reader and answers whether the screen reader took it.

struct KeyListener {
    // The handle returned to atk-bridge for removal. Handles start at 1 and are never reused.
    guint id;
    AtkKeySnoopFunc listener;
    gpointer data;
};
std::vector<KeyListener> g_key_listeners;  // GLib thread only
guint g_next_key_listener = 1;

guint util_add_key_listener(AtkKeySnoopFunc listener, gpointer data) {
    g_key_listeners.push_back({g_next_key_listener, listener, data});
    return g_next_key_listener++;
}

// An unknown id removes nothing.
void util_remove_key_listener(guint id) {
    std::erase_if(g_key_listeners, [id](const KeyListener& k) { return k.id == id; });
}

// A key as the toolkits hand it over: the X key code and key symbol, the
// modifiers held before it, and its text (or the key's name when it types
// nothing), which the screen reader echoes.
struct KeyEvent {
    bool pressed = true;
    unsigned state = 0;
    unsigned keysym = 0;
    unsigned keycode = 0;
    std::uint32_t time = 0;
    // UTF-8 text, or the key's name. Its byte size becomes the event length.
    std::string text;
};

// Only X11 key press and release events yield a key; every other event, including those from other
// window systems, gives nothing. The modifiers come from the X event state.
std::optional<KeyEvent> x_key_event(const SDL_Event& e) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return std::nullopt;
    XEvent x = e.syswm.msg->msg.x11.event;
    if (x.type != KeyPress && x.type != KeyRelease) return std::nullopt;
    KeyEvent key;
    key.pressed = x.type == KeyPress;
    key.state = x.xkey.state;
    key.keycode = x.xkey.keycode;
    key.time = static_cast<std::uint32_t>(x.xkey.time);
    // One byte is held back, so the buffer stays null-terminated whatever XLookupString writes.
    char latin1[16] = {};
    KeySym keysym = NoSymbol;
    const int n = XLookupString(&x.xkey, latin1, sizeof latin1 - 1, &keysym, nullptr);
    key.keysym = static_cast<unsigned>(keysym);
    // XLookupString types Latin-1; the bus wants UTF-8.
    char32_t c = 0;
    // A keysym in this range gives its character as keysym minus 0x1000000, so 0x10020AC gives
    // U+20AC. Otherwise a single returned byte is taken as Latin-1, whose values equal their
    // Unicode code points.
    if (keysym >= 0x1000100 && keysym <= 0x110ffff) c = static_cast<char32_t>(keysym - 0x1000000);
    else if (n == 1) c = static_cast<unsigned char>(latin1[0]);
    // Control characters, DEL and keys that type nothing send the keysym's name instead, for
    // example Return.
    if (c >= 0x20 && c != 0x7f) {
        key.text = to_utf8(std::u32string(1, c));
    } else if (const char* name = XKeysymToString(keysym)) {
        key.text = name;
    }
    return key;
}

// Every listener sees the key, even after an earlier one consumed it. The result is true if any
// listener did.
bool tell_key_listeners(const KeyEvent& key) {
    AtkKeyEventStruct event{};
    event.type = key.pressed ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
    event.state = key.state;
    event.keyval = key.keysym;
    event.length = static_cast<gint>(key.text.size());
    // Borrows key.text, which outlives the synchronous listener calls below.
    event.string = const_cast<gchar*>(key.text.c_str());
    event.keycode = static_cast<guint16>(key.keycode);
    event.timestamp = key.time;
    bool consumed = false;
    const auto listeners = g_key_listeners;  // a listener may remove itself
    for (const auto& k : listeners) consumed = k.listener(&event, k.data) || consumed;
    return consumed;
}

// Null before run() builds the root and again after shutdown.
AtkObject* util_root() { return g_app; }
const gchar* util_toolkit_name() { return "Orlune"; }
const gchar* util_toolkit_version() { return "1.0"; }

}  // namespace
}  // namespace orlune

extern "C" {

// Registered on the first call and cached in the static. The derived types call this first, so the
// base always exists before them.
static GType orlune_atk_node_get_type() {
    static GType type = 0;
    if (!type) {
        GTypeInfo info{};
        info.class_size = sizeof(OrluneAtkNodeClass);
        info.class_init = orlune::node_class_init;
        info.instance_size = sizeof(OrluneAtkNode);
        type = g_type_register_static(ATK_TYPE_OBJECT, "OrluneAtkNode", &info, GTypeFlags(0));
        // Every node, the root and both derived types included, exposes AtkComponent.
        GInterfaceInfo component{orlune::component_init, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &component);
    }
    return type;
}

// The window: screen readers follow its activate and deactivate signals.
static GType orlune_atk_window_get_type() {
    // Derives from the node type and inherits its class callbacks. The window interface gets no
    // init function, so the info is empty.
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

// The node type plus AtkText, chosen by object_for for the nodes that has_text accepts.
static GType orlune_atk_text_get_type() {
    static GType type = 0;
    if (!type) {
        GTypeInfo info{};
        info.class_size = sizeof(OrluneAtkNodeClass);
        info.instance_size = sizeof(OrluneAtkNode);
        type = g_type_register_static(orlune_atk_node_get_type(), "OrluneAtkText", &info, GTypeFlags(0));
        GInterfaceInfo text{orlune::text_init, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_TEXT, &text);
    }
    return type;
}
}

namespace orlune {
namespace {

// A live region's text, captured on the GUI thread when its change was seen. The GLib thread
// speaks this copy even if a later frame changed the node again.
struct LiveText {
    std::uint64_t id;
    std::string text;
};

// Shared by two threads. publish and screen_reader_key run on the GUI thread; run and apply run on
// the GLib thread. The threads meet only through the mutex-guarded pending fields and the idle
// sources attached to context_.
class AtspiBridge final : public A11yBridge {
public:
    // The thread starts in the constructor body, after every member has been constructed. It uses
    // the default main context.
    explicit AtspiBridge(SDL_Window* window) : window_(window) {
        context_ = g_main_context_default();
        loop_ = g_main_loop_new(context_, FALSE);
        thread_ = std::thread([this] { run(); });
    }

    // The quit is queued onto the loop's own thread rather than called here. The thread is then
    // joined before the loop is freed, and run() releases every ATK object on its way out.
    ~AtspiBridge() override {
        defer(
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_);
        thread_.join();
        g_main_loop_unref(loop_);
    }

    // Called every frame. The window position is stored each time, even when nothing else changed.
    // The tree is diffed against the last one handed over, and a change in window activation alone
    // also forces a hand-over.
    void publish(const A11yTree& tree) override {
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        g_origin_x = x;
        g_origin_y = y;
        auto changes = diff_a11y_trees(last_, tree);
        const bool activation = tree.window_active != last_.window_active;
        // last_ is updated only when something is handed over.
        if (changes.empty() && !activation) return;
        last_ = tree;
        std::vector<LiveText> live;
        // Live texts are copied now, in change order, for apply to pair with its Live changes.
        for (const auto& change : changes) {
            if (change.kind != A11yChangeKind::Live) continue;
            if (const A11yNode* node = tree.find(change.id); node && node->value) live.push_back({node->id, *node->value});
        }
        // Changes pile up across frames until the GLib thread takes them, while only the newest
        // tree is kept. Only the first publish since the last apply queues an idle source, so a
        // slow GLib thread runs one apply for many frames.
        bool schedule = false;
        {
            std::lock_guard lock(mutex_);
            pending_tree_ = tree;
            pending_changes_.insert(pending_changes_.end(), changes.begin(), changes.end());
            pending_live_.insert(pending_live_.end(), live.begin(), live.end());
            schedule = !scheduled_;
            scheduled_ = true;
        }
        if (schedule) defer(&AtspiBridge::apply_cb, this);
    }

    // Returns nothing for events that are not X key events. Otherwise it returns whether the
    // screen reader consumed the key, or false when no answer comes within kKeyWait.
    std::optional<bool> screen_reader_key(const SDL_Event& e) override {
        auto key = x_key_event(e);
        if (!key) return std::nullopt;
        // The screen reader answers through the GLib thread: wait for it,
        // but never let a stuck bus freeze typing.
        struct Ask {
            KeyEvent key;
            std::promise<bool> answer;
        };
        // Shared, so the queued call still owns the promise and the key if this wait gives up and
        // returns first.
        auto ask = std::make_shared<Ask>();
        ask->key = std::move(*key);
        auto answer = ask->answer.get_future();
        const auto start = std::chrono::steady_clock::now();
        defer_call([ask] { ask->answer.set_value(tell_key_listeners(ask->key)); });
        if (answer.wait_for(kKeyWait) != std::future_status::ready) {
            log_warn("AT-SPI : le lecteur d'écran n'a pas répondu à temps pour une touche");
            // A late answer is dropped, and the key is then handled as not consumed.
            return false;
        }
        const bool consumed = answer.get();
        const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        log_debug("AT-SPI : touche {} {} en {:.2f} ms{}", ask->key.text, ask->key.pressed ? "pressée" : "relâchée",
                      ms, consumed ? ", prise par le lecteur d'écran" : "");
        return consumed;
    }

private:
    // The longest the GUI thread blocks on a single key.
    static constexpr auto kKeyWait = std::chrono::milliseconds(1500);

    // Moves the callable to the heap. The idle callback runs it once and deletes it, so each
    // deferred call owns its own state.
    void defer_call(std::function<void()> fn) {
        auto* heap = new std::function<void()>(std::move(fn));
        defer(
            [](gpointer data) -> gboolean {
                auto* f = static_cast<std::function<void()>*>(data);
                (*f)();
                delete f;
                return G_SOURCE_REMOVE;
            },
            heap);
    }

    // Always queued to the GLib thread, never run on the caller's.
    void defer(GSourceFunc fn, gpointer data) {
        // An idle source attached to context_ runs on the thread iterating that context, here the
        // loop in run(). Attaching wakes that loop. The context keeps the source alive after the
        // local reference is dropped.
        GSource* source = g_idle_source_new();
        g_source_set_callback(source, fn, data, nullptr);
        g_source_attach(source, context_);
        g_source_unref(source);
    }

    // All ATK setup and teardown happens on this thread. The AtkUtil hooks and the root must exist
    // before atk_bridge_adaptor_init, which reads them. If the bridge fails to start, the loop
    // still runs, so deferred work and shutdown still go through.
    void run() {
        pthread_setname_np(pthread_self(), "orlune-atspi");  // found by name in tests
        auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
        util->get_root = util_root;
        util->get_toolkit_name = util_toolkit_name;
        util->get_toolkit_version = util_toolkit_version;
        util->add_key_event_listener = util_add_key_listener;
        util->remove_key_event_listener = util_remove_key_listener;
        // atk-bridge listens to window signals only on a type it can find.
        g_type_class_unref(g_type_class_ref(orlune_atk_window_get_type()));
        // The tree is still empty here. Rebuilding gives g_published consistent maps before any
        // client call arrives.
        published_.rebuild();
        g_published = &published_;
        g_app = ATK_OBJECT(g_object_new(orlune_atk_node_get_type(), nullptr));
        atk_object_set_role(g_app, ATK_ROLE_APPLICATION);
        atk_object_set_name(g_app, "Orlune");
        if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) log_warn("AT-SPI : pont d'accessibilité absent");
        else bridged_ = true;
        g_main_loop_run(loop_);
        if (bridged_) atk_bridge_adaptor_cleanup();
        // Releases the map's reference to each object still cached.
        for (auto& [id, obj] : g_objects) g_object_unref(obj);
        g_objects.clear();
        g_object_unref(g_app);
        g_app = nullptr;
        g_published = nullptr;
        g_type_class_unref(util);
    }

    // The window's activation, told before the focus; true when the window
    // has just come back, so the focus inside it is told again.
    bool window_activation() {
        // Compares the published tree with the activation last told; when they match, nothing is
        // emitted. Every top-level window node gets the state change and the activate or
        // deactivate signal.
        const bool active = published_.tree.window_active;
        if (active == g_window_active) return false;
        g_window_active = active;
        for (auto id : published_.top) {
            const A11yNode* node = published_.find(id);
            if (!node || node->role != A11yRole::Window) continue;
            if (AtkObject* window = object_for(id)) {
                atk_object_notify_state_change(window, ATK_STATE_ACTIVE, active);
                g_signal_emit_by_name(window, active ? "activate" : "deactivate");
            }
        }
        return active;
    }

    // Only what moved is announced: the caret, then the selection when its
    // span changed.
    static void caret_moved(AtkObject* obj, const A11yNode& node) {
        auto* self = reinterpret_cast<OrluneAtkNode*>(obj);
        const int caret = node.caret ? static_cast<int>(node.caret->offset) : 0;
        const int anchor = node.caret ? static_cast<int>(node.caret->anchor) : caret;
        // A bare cursor counts as span 0 to 0, so moving it changes no selection. Caret 3, anchor
        // 3 to caret 5, anchor 5 is only a move. Caret 5, anchor 2 to caret 5, anchor 5 is only a
        // selection change.
        auto span = [](int a, int b) { return a == b ? std::pair{0, 0} : std::pair{std::min(a, b), std::max(a, b)}; };
        const bool selection = span(self->caret, self->anchor) != span(caret, anchor);
        const bool moved = self->caret != caret;
        // Remembered for the next comparison.
        self->caret = caret;
        self->anchor = anchor;
        if (moved) g_signal_emit_by_name(obj, "text-caret-moved", caret);
        if (selection) g_signal_emit_by_name(obj, "text-selection-changed");
    }

    // Only the characters that changed, each with its text: a screen reader
    // echoes what was typed or erased instead of reading the field again.
    static void text_edited(AtkObject* obj, const std::u32string& before, const std::u32string& after) {
        // The edit is one span at offset. Removal is told before insertion, so a replaced word
        // reads as erased then typed. Lengths count code points.
        const A11yTextEdit edit = a11y_text_edit(before, after);
        const auto offset = static_cast<gint>(edit.offset);
        if (!edit.removed.empty()) {
            g_signal_emit_by_name(obj, "text-remove", offset, static_cast<gint>(edit.removed.size()),
                                  to_utf8(edit.removed).c_str());
        }
        if (!edit.inserted.empty()) {
            g_signal_emit_by_name(obj, "text-insert", offset, static_cast<gint>(edit.inserted.size()),
                                  to_utf8(edit.inserted).c_str());
        }
    }

    // Trampoline for the idle source. Returning G_SOURCE_REMOVE makes each publish queue a fresh
    // source.
    static gboolean apply_cb(gpointer self) {
        static_cast<AtspiBridge*>(self)->apply();
        return G_SOURCE_REMOVE;
    }

    // Runs on the GLib thread. Takes the pending batch, keeps the previous tree as told, swaps in
    // the newest tree and rebuilds the maps, then tells the bus change by change. Focus, then
    // carets, are told after the loop, so a screen reader lands on the field before hearing where
    // its caret is.
    void apply() {
        std::vector<A11yChange> changes;
        std::vector<LiveText> live;
        {
            std::lock_guard lock(mutex_);
            // Taken with scheduled_ cleared under the same lock, so a publish that arrives during
            // this apply queues another.
            changes.swap(pending_changes_);
            live.swap(pending_live_);
            scheduled_ = false;
        }
        const auto old_focus = focus_;
        // What the bus was last told, for the text changes below.
        const A11yTree told = std::exchange(published_.tree, {});
        {
            std::lock_guard lock(mutex_);
            // Only the newest tree is kept, and changes gathered over several frames are applied
            // against it.
            published_.tree = std::move(pending_tree_);
        }
        published_.rebuild();
        std::size_t next_live = 0;
        // Nodes added in this batch, so that each new subtree is told once.
        std::unordered_set<std::uint64_t> added;
        std::vector<std::uint64_t> carets;  // after the focus, which is told last
        for (const auto& change : changes) {
            // May be null when a later frame removed the node again.
            const A11yNode* node = published_.find(change.id);
            switch (change.kind) {
            case A11yChangeKind::Removed:
                forget(change.id);
                break;
            case A11yChangeKind::Added:
                if (node) {
                    // A parent with no object has never been seen by a client, so there is no one
                    // to tell.
                    AtkObject* parent = g_app;
                    if (node->parent) {
                        auto it = g_objects.find(*node->parent);
                        parent = it == g_objects.end() ? nullptr : it->second;
                    }
                    // Only a parent a client has seen needs to hear of it;
                    // a client reading a new parent finds its children, so
                    // a whole new subtree (the journal window's hundreds of
                    // rows) is told once, not row by row.
                    const bool parent_new = node->parent && added.count(*node->parent);
                    added.insert(change.id);
                    if (parent && !parent_new) {
                        // Creates the child's object here so it can be passed with the signal.
                        if (AtkObject* obj = object_for(change.id)) {
                            g_signal_emit_by_name(parent, "children-changed::add", node_index_in_parent(obj), obj);
                        }
                    }
                }
                break;
            case A11yChangeKind::Name:
                // Only objects a client has seen are renamed; the others take the new name when
                // they are created.
                if (auto it = g_objects.find(change.id); node && it != g_objects.end()) {
                    atk_object_set_name(it->second, node->label.c_str());
                }
                break;
            case A11yChangeKind::Value:
                // Emits text-remove and text-insert against the tree last told, then updates the
                // cached length.
                if (auto it = g_objects.find(change.id); node && it != g_objects.end() && has_text(*node)) {
                    auto* self = reinterpret_cast<OrluneAtkNode*>(it->second);
                    const A11yNode* before = told.find(change.id);
                    text_edited(it->second, before ? text_of(*before) : std::u32string(), text_of(*node));
                    const int count = node->value ? static_cast<int>(char_count(*node->value)) : 0;
                    self->char_count = count;
                    // A field with a caret says where it went with its own change.
                    if (node->role == A11yRole::TextInput && !node->caret) {
                        // count is the new length, which puts the caret at the end of the text.
                        g_signal_emit_by_name(it->second, "text-caret-moved", count);
                    }
                }
                break;
            case A11yChangeKind::State:
                // Only the states that differ from the last told tree are notified. A node absent
                // from that tree gets all three.
                if (auto it = g_objects.find(change.id); node && it != g_objects.end()) {
                    const A11yNode* before = told.find(change.id);
                    if (!before || before->enabled != node->enabled) {
                        atk_object_notify_state_change(it->second, ATK_STATE_ENABLED, node->enabled);
                        atk_object_notify_state_change(it->second, ATK_STATE_SENSITIVE, node->enabled);
                    }
                    if (!before || before->expanded != node->expanded) {
                        // An absent expanded or selected value is notified as false.
                        atk_object_notify_state_change(it->second, ATK_STATE_EXPANDED, node->expanded.value_or(false));
                    }
                    if (!before || before->selected != node->selected) {
                        atk_object_notify_state_change(it->second, ATK_STATE_SELECTED, node->selected.value_or(false));
                    }
                }
                break;
            case A11yChangeKind::Caret:
                // Held back until after the focus is told.
                carets.push_back(change.id);
                break;
            case A11yChangeKind::Live:
                // A later batch may already have emptied the slot: the text
                // handed over with the change is the one to speak.
                while (next_live < live.size() && live[next_live].id != change.id) ++next_live;
                if (next_live < live.size()) {
                    if (AtkObject* obj = object_for(change.id)) {
                        g_signal_emit_by_name(obj, "announcement", live[next_live].text.c_str());
                    }
                    ++next_live;
                }
                break;
            case A11yChangeKind::Focus:
                break;
            }
        }
        // Objects of nodes gone through several frames at once.
        std::vector<std::uint64_t> stale;
        // The ids are collected first, because forget erases entries from g_objects.
        for (const auto& [id, obj] : g_objects) {
            if (!published_.find(id)) stale.push_back(id);
        }
        for (auto id : stale) forget(id);

        // Window activation is told before focus, so a returning window's focus event is heard
        // inside that window.
        focus_ = published_.tree.focus;
        const bool came_back = window_activation();
        // Focus is told again when the window comes back, even if it did not move. The old focus
        // loses its state only if its object exists and it differs from the new one.
        if (focus_ != old_focus || (came_back && focus_)) {
            if (old_focus && old_focus != focus_) {
                if (auto it = g_objects.find(*old_focus); it != g_objects.end()) {
                    atk_object_notify_state_change(it->second, ATK_STATE_FOCUSED, FALSE);
                }
            }
            if (focus_) {
                if (AtkObject* obj = object_for(*focus_)) atk_object_notify_state_change(obj, ATK_STATE_FOCUSED, TRUE);
            }
        }
        for (auto id : carets) {
            const A11yNode* node = published_.find(id);
            // Only text objects a client has seen are told. The others take their caret from the
            // node when they are created.
            if (auto it = g_objects.find(id); node && it != g_objects.end() && has_text(*node)) {
                caret_moved(it->second, *node);
            }
        }
    }

    SDL_Window* window_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
    // Whether atk-bridge started, so cleanup runs only after a successful init.
    bool bridged_ = false;

    // GUI thread.
    A11yTree last_;

    // Guards the pending fields below, which publish writes and apply takes.
    std::mutex mutex_;
    A11yTree pending_tree_;
    std::vector<A11yChange> pending_changes_;
    std::vector<LiveText> pending_live_;
    // True while an idle apply is queued and has not yet taken the pending batch.
    bool scheduled_ = false;

    // GLib thread.
    Published published_;
    // The focus last told to the bus, used to detect moves between applies.
    std::optional<std::uint64_t> focus_;
};

}  // namespace

// Returns null when there is no window or NO_AT_BRIDGE is set in the environment. Otherwise the
// GLib thread starts at once.
std::unique_ptr<A11yBridge> start_a11y_bridge(SDL_Window* window) {
    if (!window || g_getenv("NO_AT_BRIDGE")) return nullptr;
    // The X key events, which carry what screen readers match their keys on.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return std::make_unique<AtspiBridge>(window);
}

}  // namespace orlune
