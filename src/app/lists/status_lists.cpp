/*
 * Builds the side panels' list boxes, each with a fixed title, a reference to one of the app's
 * current texts and a minimum height; a box refers to the app's string and does not copy it.
 */
#include "app/lists/status_lists.h"

#include "app/client_app.h"

namespace orlune {

std::array<ListBox, 4> right_panel_boxes(const ClientApp& app) {
    return {{
        {"Expédition", app.exped_text, 50.0f},
        {"Enchantements", app.bless_text, 100.0f},
        {"Afflictions", app.curs_text, 100.0f},
        {"Interventions", app.inter_text, 100.0f},
    }};
}

std::array<ListBox, 2> left_panel_boxes(const ClientApp& app) {
    return {{
        {"Joueurs connectés", app.who_text, 100.0f},
        {"Groupe", app.group_text, 100.0f},
    }};
}

}  // namespace orlune
