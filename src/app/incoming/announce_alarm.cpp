// An incoming alarm is spoken once, at once and cutting off what was being
// said, whatever the theme: a player who cannot see the banner must still
// hear it. The banner itself only shows it.
#include <string>

#include "app/client_app.h"
#include "app/markup/strip_formatting.h"
#include "common/text.h"

namespace orlune {

void ClientApp::announce_alarm(const std::string& title, const std::string& message) {
    std::string text;
    for (const auto& part : {title, message}) {
        const std::string plain(trim(strip_formatting(part)));
        if (plain.empty()) continue;
        if (!text.empty()) text += '\n';
        text += plain;
    }
    if (text.empty()) return;
    // How to reach the banner's button, which the keyboard does not hold.
    text += "\nÉchap puis Entrée pour l'arrêter.";
    voice_to_speak(text, true);
}

}  // namespace orlune
