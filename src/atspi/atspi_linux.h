#pragma once
// src/atspi: the accessibility tree published over AT-SPI through ATK and
// atk-bridge, on Linux.
//   atk_objects_linux.cpp   one ATK object per published node, with its
//                           states, relations and place on the screen
//   atk_text_linux.cpp      the text interface of fields and rows
//   atk_notice_linux.cpp    the notices a screen reader presents itself
//   key_snoop_linux.cpp     the X key events handed to the screen reader
//   atspi_bridge_linux.cpp  the GLib thread, and what each publish tells
//                           the bus
// Every ATK object lives on the GLib thread, and so does all that is
// declared here unless said otherwise.
#include <atk/atk.h>
#include <glib.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "app/a11y/a11y_tree.h"
#include "app/a11y/indexed_tree.h"

extern "C" {

struct OrluneAtkNode {
    AtkObject parent;
    std::uint64_t id;
    bool has_id;
    int char_count;  // last text length announced to the bus
    int caret;       // last caret and selection anchor announced
    int anchor;
};
struct OrluneAtkNodeClass {
    AtkObjectClass parent_class;
};

// A notice's object: status bar, notification or label. Its one child, if
// any, is kept alive by whoever made both.
struct OrluneAtkNotice {
    AtkObject parent;
    AtkObject* child;
};

GType orlune_atk_node_get_type();
GType orlune_atk_notice_get_type();
// The window: screen readers follow its activate and deactivate signals.
GType orlune_atk_window_get_type();
GType orlune_atk_text_get_type();
}

namespace orlune::atspi {

// The tree the bus reads; set while the GLib thread runs.
extern const IndexedTree* g_published;
// The application object, parent of the top nodes.
extern AtkObject* g_app;
// The objects made so far, by node id.
extern std::unordered_map<std::uint64_t, AtkObject*> g_objects;
// Any thread.
extern std::atomic<bool> g_window_active;
// The window's place on the screen, for screen coordinates; any thread.
extern std::atomic<int> g_origin_x;
extern std::atomic<int> g_origin_y;

// The node an object stands for, while it is published.
const A11yNode* node_of(gpointer obj);
bool has_text(const A11yNode& node);
std::u32string text_of(const A11yNode& node);
// The node's object, made when first asked for (and its parents with it).
AtkObject* object_for(std::uint64_t id);
// Drops a node's object: it goes defunct for any client still holding it.
void forget(std::uint64_t id);
gint node_index_in_parent(AtkObject* obj);
AtkAttributeSet* add_attribute(AtkAttributeSet* set, const char* name, const char* value);
void component_extents(AtkComponent* component, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords);
// A notice's object of that role and name, with its parent and its child
// (nullptr for none).
AtkObject* make_notice_object(AtkRole role, const std::string& name, AtkObject* parent, AtkObject* child);
// Fills AtkTextIface.
void text_init(gpointer g_iface, gpointer);

}  // namespace orlune::atspi
