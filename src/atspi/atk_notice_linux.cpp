// The objects of the window's notices: a status bar holding, for each
// notice, a notification with one label that carries the text. They stand
// outside the published tree (a screen reader walking the window never meets
// them) and answer from their own fields.
#include <string>

#include "atspi/atspi_linux.h"

namespace orlune::atspi {
namespace {

gint notice_n_children(AtkObject* obj) { return reinterpret_cast<OrluneAtkNotice*>(obj)->child ? 1 : 0; }

AtkObject* notice_ref_child(AtkObject* obj, gint i) {
    AtkObject* child = reinterpret_cast<OrluneAtkNotice*>(obj)->child;
    return i == 0 && child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

gint notice_index_in_parent(AtkObject* obj) {
    AtkObject* parent = atk_object_get_parent(obj);
    return parent && G_TYPE_CHECK_INSTANCE_TYPE(parent, orlune_atk_notice_get_type()) &&
                   reinterpret_cast<OrluneAtkNotice*>(parent)->child == obj
               ? 0
               : -1;
}

AtkStateSet* notice_ref_state_set(AtkObject*) {
    AtkStateSet* set = atk_state_set_new();
    atk_state_set_add_state(set, ATK_STATE_ENABLED);
    atk_state_set_add_state(set, ATK_STATE_VISIBLE);
    atk_state_set_add_state(set, ATK_STATE_SHOWING);
    return set;
}

void notice_class_init(gpointer klass, gpointer) {
    auto* object_class = ATK_OBJECT_CLASS(klass);
    object_class->get_n_children = notice_n_children;
    object_class->ref_child = notice_ref_child;
    object_class->get_index_in_parent = notice_index_in_parent;
    object_class->ref_state_set = notice_ref_state_set;
}

}  // namespace

AtkObject* make_notice_object(AtkRole role, const std::string& name, AtkObject* parent, AtkObject* child) {
    auto* obj = ATK_OBJECT(g_object_new(orlune_atk_notice_get_type(), nullptr));
    atk_object_set_role(obj, role);
    atk_object_set_name(obj, name.c_str());
    if (parent) atk_object_set_parent(obj, parent);
    reinterpret_cast<OrluneAtkNotice*>(obj)->child = child;
    return obj;
}

}  // namespace orlune::atspi

extern "C" {

GType orlune_atk_notice_get_type() {
    static GType type = 0;
    if (!type) {
        GTypeInfo info{};
        info.class_size = sizeof(AtkObjectClass);
        info.class_init = orlune::atspi::notice_class_init;
        info.instance_size = sizeof(OrluneAtkNotice);
        type = g_type_register_static(ATK_TYPE_OBJECT, "OrluneAtkNotice", &info, GTypeFlags(0));
    }
    return type;
}
}
