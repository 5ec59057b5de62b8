/*
 * Stores the map strip's height as a small JSON object, rounded to a whole number, and reads it
 * back only when it is a finite number within bounds.
 */
#include "app/store/map_strip_height.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace orlune {
namespace {

constexpr float kMapStripMaxHeight = 10000.0f;

}  // namespace

std::string write_map_strip_height(float height) {
    nlohmann::ordered_json j;
    j["hauteur"] = std::round(height);
    return j.dump();
}

std::optional<float> read_map_strip_height(const std::string& text) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    const auto it = j.find("hauteur");
    if (it == j.end() || !it->is_number()) return std::nullopt;
    const double h = it->get<double>();
    // Rejects heights below kMapStripMinHeight (150), above 10000, or not finite.
    if (!std::isfinite(h) || h < kMapStripMinHeight || h > kMapStripMaxHeight) return std::nullopt;
    return static_cast<float>(h);
}

}  // namespace orlune
