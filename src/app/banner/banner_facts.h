#pragma once
// The world's facts as the top bar lists them, from the last `world` message.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/local_time.h"
#include "protocol/messages.h"

namespace orlune {

inline constexpr const char* kClientVersionShown = "0.16.2";
inline constexpr const char* kGameTimeLabel = "Heure en jeu :";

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

// The facts and both clocks as one text to hear, a fact a line, the local
// clock after the game time: what the top bar shows to the eye.
std::string world_facts_spoken(const std::vector<BannerFact>& facts, std::optional<LocalTime> clock);

}  // namespace orlune
