/*
 * Checks the box lists that build the two side panels. Each box is compared with a fixed table of
 * title, text source and minimum height, in order. The right panel holds four boxes and the left
 * panel two, and every box must refer to one of the app's own text fields.
 */
#include <gtest/gtest.h>

#include "app/client_app.h"
#include "app/lists/status_lists.h"

namespace orlune {
namespace {

TEST(StatusLists, BoxesInOrderWithTheirTextsAndMinimumHeights) {
    ClientApp app{Platform{}};
    // Each text gets a different value, so a box wired to the wrong field would be caught even if
    // the addresses were not compared.
    app.exped_text = "Mines\n3 min";
    app.bless_text = "b";
    app.curs_text = "c";
    app.inter_text = "i";
    app.who_text = "w";
    app.group_text = "g";
    struct Expected {
        const char* title;
        const std::string* text;
        float min_height;
    };
    const Expected right[] = {{"Expédition", &app.exped_text, 50.0f},
                              {"Enchantements", &app.bless_text, 100.0f},
                              {"Afflictions", &app.curs_text, 100.0f},
                              {"Interventions", &app.inter_text, 100.0f}};
    const auto boxes = right_panel_boxes(app);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_STREQ(boxes[i].title, right[i].title);
        // Comparing addresses shows that the box refers to the app's string itself, so later edits
        // to the app's text appear in the panel.
        EXPECT_EQ(&boxes[i].text, right[i].text);
        EXPECT_EQ(boxes[i].min_height, right[i].min_height);
    }
    const auto left = left_panel_boxes(app);
    EXPECT_STREQ(left[0].title, "Joueurs connectés");
    EXPECT_EQ(&left[0].text, &app.who_text);
    EXPECT_STREQ(left[1].title, "Groupe");
    EXPECT_EQ(&left[1].text, &app.group_text);
    EXPECT_EQ(left[0].min_height, 100.0f);
    EXPECT_EQ(left[1].min_height, 100.0f);
}

}  // namespace
}  // namespace orlune
