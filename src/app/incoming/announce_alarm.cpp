// An incoming alarm is spoken at once, whatever the theme: a player who
// cannot see the banner must still hear it. Alarms that come together are
// spoken as one text, so all are heard: it cuts off what was being said, and
// the way to stop them ends it. Their titles and messages stay in the review
// list.
#include <string>
#include <utility>
#include <vector>

#include "app/client_app.h"
#include "app/markup/strip_formatting.h"
#include "common/text.h"

namespace orlune {

void ClientApp::announce_alarm(const std::string& title, const std::string& message) {
    std::vector<std::string> lines;
    for (const auto& part : {title, message}) {
        const std::string plain = strip_formatting(part);
        for (std::string_view line : split_lines(plain)) {
            if (!trim(line).empty()) lines.emplace_back(trim(line));
        }
    }
    if (lines.empty()) return;
    for (const auto& line : lines) {
        if (!alarm_speech.empty()) alarm_speech += '\n';
        alarm_speech += line;
    }
    add_review_lines(std::move(lines));
}

void ClientApp::speak_alarms() {
    if (alarm_speech.empty()) return;
    // How to reach the banner's button, which the keyboard does not hold.
    voice_to_speak(std::exchange(alarm_speech, {}) + "\nÉchap puis Entrée pour l'arrêter.", true);
}

}  // namespace orlune
