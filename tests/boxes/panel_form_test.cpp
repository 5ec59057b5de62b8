#include <string>

#include <gtest/gtest.h>

#include "app/gui/kept_form.h"
#include "app/gui/panel_text.h"

namespace orlune {
namespace {

PanelTextKey key_of(const std::string& text, float width = 280.0f) {
    return PanelTextKey{text_print(text), width, MarkupStyle{}, 15.0f, 8.0f, 8.0f};
}

// A list box lays its text out again when the list is replaced (even by a
// text of the same length in the same place) or the box changes width;
// frames in between make nothing.
TEST(PanelTextKey, ListLaidOutAgainOnlyWhenItChanges) {
    std::string list = "Alice\nBob\n   Carole";
    KeptForm<PanelTextKey, int> kept;
    int made = 0;
    auto frame = [&](float width = 280.0f) { kept.get(key_of(list, width), [&] { return ++made; }); };
    frame();
    frame();
    EXPECT_EQ(made, 1);
    list[1] = 'X';  // same place, same length
    frame();
    EXPECT_EQ(made, 2);
    std::string longer(100000, 'a');
    list = longer;
    frame();
    frame();
    EXPECT_EQ(made, 3);
    list[50000] = 'b';  // in the middle of a long text: among the samples
    frame();
    EXPECT_EQ(made, 4);
    frame(200.0f);
    EXPECT_EQ(made, 5);
}

TEST(PanelForm, LinesMeetingABand) {
    PanelForm form;
    for (float top : {0.0f, 15.0f, 45.0f, 60.0f}) {
        PanelFormLine line;
        line.top = top;
        line.height = top == 15.0f ? 30.0f : 15.0f;
        form.lines.push_back(std::move(line));
    }
    form.height = 75.0f;
    using Range = std::pair<std::size_t, std::size_t>;
    EXPECT_EQ(panel_lines_between(form, 0.0f, 15.0f), (Range{0, 1}));
    EXPECT_EQ(panel_lines_between(form, 20.0f, 46.0f), (Range{1, 3}));
    EXPECT_EQ(panel_lines_between(form, -100.0f, 1000.0f), (Range{0, 4}));
    EXPECT_EQ(panel_lines_between(form, 75.0f, 200.0f), (Range{4, 4}));
    EXPECT_EQ(panel_lines_between(PanelForm{}, 0.0f, 10.0f), (Range{0, 0}));
}

}  // namespace
}  // namespace orlune
