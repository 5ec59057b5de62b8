/*
 * Turns the last world facts into the label and value pairs the top bar lists. It also builds one
 * spoken text, a fact a line, with the local clock inserted after the game time. players_text and
 * fact_line supply the wording that both the drawn bar and the spoken text use.
 */
#include "app/banner/banner_facts.h"

#include "app/banner/banner_layout.h"
#include "common/text.h"

namespace orlune {

std::string players_text(std::uint32_t players) {
    // Zero, one and more players each get their own wording.
    if (players == 0) return "personne pour l'instant";
    if (players == 1) return "1 aventurier";
    return std::to_string(players) + " aventuriers";
}

std::vector<BannerFact> banner_facts(const std::optional<proto::WorldFacts>& facts) {
    std::vector<BannerFact> list;
    // No world message yet gives an empty list, and the bar then shows no facts.
    if (!facts) return list;
    // Once facts exist, the player count and the client version are always listed. Time, weather
    // and server are listed only when they are not empty.
    list.push_back({"En ligne :", players_text(facts->players)});
    if (!facts->time.empty()) list.push_back({kGameTimeLabel, facts->time});
    if (!facts->weather.empty()) {
        std::string weather = facts->weather;
        // The season is lower-cased and added to the weather in parentheses.
        if (!facts->season.empty()) weather += " (" + to_lower_latin(facts->season) + ")";
        list.push_back({"Météo :", std::move(weather)});
    }
    if (!facts->server_version.empty()) list.push_back({"Serveur :", facts->server_version});
    list.push_back({"Client :", kClientVersionShown});
    return list;
}

std::string fact_line(const BannerFact& fact) { return fact.label + " " + fact.value; }

std::string world_facts_spoken(const std::vector<BannerFact>& facts, std::optional<LocalTime> clock) {
    std::vector<std::string> lines;
    if (facts.empty()) lines.emplace_back("Aucune nouvelle du monde pour l'instant.");
    for (const BannerFact& fact : facts) lines.push_back(fact_line(fact));
    if (clock) {
        // The clock goes after the game time fact when there is one, else after the first line.
        // With no facts, it goes after the placeholder sentence. Example: with players, game time
        // and weather, at becomes 2, between the game time and the weather.
        std::size_t at = facts.empty() ? lines.size() : 1;
        for (std::size_t i = 0; i < facts.size(); ++i) {
            if (facts[i].label == kGameTimeLabel) at = i + 1;
        }
        const auto line = lines.begin() + static_cast<std::ptrdiff_t>(at);
        lines.insert(line, "Heure locale : " + hour_minute_text(clock->hour, clock->minute));
    }
    return join(lines, "\n");
}

}  // namespace orlune
