#pragma once
// The world's facts as the top bar lists them, from the last `world` message.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/messages.h"

namespace orlune {

inline constexpr const char* kClientVersionShown = "0.16.2";

struct BannerFact {
    std::string label;
    std::string value;
    bool operator==(const BannerFact&) const = default;
};

// Empty until the first world facts arrive.
std::vector<BannerFact> banner_facts(const std::optional<proto::WorldFacts>& facts);
// "label value", as drawn.
std::string fact_line(const BannerFact& fact);
std::string players_text(std::uint32_t players);

}  // namespace orlune
