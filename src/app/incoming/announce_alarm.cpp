// An incoming alarm is spoken at once, whatever the theme: a player who
// cannot see the banner must still hear it. Alarms that come together are
// all heard: the first cuts off what was being said, the others follow it.
// Their titles and messages stay in the review list.
#include <string>
#include <vector>

#include "app/client_app.h"
#include "app/markup/strip_formatting.h"
#include "common/text.h"

namespace orlune {

void ClientApp::announce_alarm(const std::string& title, const std::string& message, double now) {
    std::string text;
    std::vector<std::string> lines;
    for (const auto& part : {title, message}) {
        const std::string plain = strip_formatting(part);
        for (std::string_view line : split_lines(plain)) {
            if (!trim(line).empty()) lines.emplace_back(trim(line));
        }
        if (trim(plain).empty()) continue;
        if (!text.empty()) text += '\n';
        text += trim(plain);
    }
    if (text.empty()) return;
    add_review_lines(std::move(lines));
    const bool first = last_alarm_at != now;
    last_alarm_at = now;
    // How to reach the banner's button, which the keyboard does not hold.
    text += "\nÉchap puis Entrée pour l'arrêter.";
    voice_to_speak(text, first);
}

}  // namespace orlune
