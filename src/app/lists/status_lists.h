#pragma once
// The titled list boxes of the side panels: which text each shows, under
// which title, and how tall it stays when empty.
#include <array>
#include <string>

namespace orlune {

class ClientApp;

struct ListBox {
    const char* title;
    const std::string& text;
    float min_height;
};

// The right panel, top to bottom.
std::array<ListBox, 4> right_panel_boxes(const ClientApp& app);
// The two lists of the left panel, top to bottom.
std::array<ListBox, 2> left_panel_boxes(const ClientApp& app);

// Room taken by the space, line and space between two boxes.
inline constexpr float kListSeparatorSpacing = 6.0f;

}  // namespace orlune
