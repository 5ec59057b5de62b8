#pragma once
// The height the player gave the map's strip in the left panel, kept between
// runs like the sizes of the floating windows.
#include <optional>
#include <string>

namespace orlune {

inline constexpr const char* kMapStripStoreKey = "carte";
inline constexpr float kMapStripMinHeight = 150.0f;

std::string write_map_strip_height(float height);
// Nothing for a text it did not write or a height no screen has.
std::optional<float> read_map_strip_height(const std::string& text);

}  // namespace orlune
