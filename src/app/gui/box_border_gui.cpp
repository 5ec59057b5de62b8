#include "app/gui/box_border.h"
#include "app/gui/boxes_gui.h"

namespace orlune {

void paint_box_border(ImDrawList* dl, ImFont* font, float size, std::optional<std::string_view> title, float x, float y,
                      float cw, float rh, std::size_t cols, std::size_t rows, Color border, Color title_color) {
    if (!font) return;
    const BoxBorderRows box = box_border_rows(title, cols);
    const ImU32 edge = to_imu32(border);
    auto paint = [&](const std::string& text, float px, float py, ImU32 colour) {
        dl->AddText(font, size, ImVec2(px, py), colour, text.data(), text.data() + text.size());
    };
    paint(box.top, x, y, edge);
    if (!box.title_shown.empty()) paint(box.title_shown, x + static_cast<float>(kBoxTitleColumn) * cw, y, to_imu32(title_color));
    for (std::size_t r = 1; r <= rows; ++r) paint(box.middle, x, y + static_cast<float>(r) * rh, edge);
    paint(box.bottom, x, y + static_cast<float>(rows + 1) * rh, edge);
}

}  // namespace orlune
