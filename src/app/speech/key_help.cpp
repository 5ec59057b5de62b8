#include "app/speech/key_help.h"

#include "app/client_app.h"

namespace orlune {

const std::vector<KeyHelpRow>& key_help_rows() {
    static const std::vector<KeyHelpRow> rows = {
        // Reading again what was said; these rows stay together.
        {"Alt+Flèche haut, Alt+Flèche bas", "ligne précédente ou suivante de la revue"},
        {"Alt+Début, Alt+Fin", "première ou dernière ligne de la revue"},
        {"Alt+1 à Alt+9, Alt+0", "lit la 1re à la 10e ligne la plus récente ; deux fois de suite, la copie"},
        {"F6", "ouvre la fenêtre du journal, ou la ferme ; Échap la ferme aussi"},
        {"Ctrl+F, dans le journal", "rechercher ; Entrée ou F3 : plus ancien, Maj+F3 : plus récent, "
                                    "Échap : retour au texte"},
        {"Ctrl+C, dans le journal", "copie la sélection"},
        {"F7", "va au livre ouvert, ou en revient"},
        {"Ctrl", "interrompt la parole"},
        {"F1", "l'aide clavier du serveur"},
        {"Ctrl+F1", "cette liste des touches"},
    };
    return rows;
}

std::string key_help_text() {
    std::string text;
    for (const auto& row : key_help_rows()) {
        if (!text.empty()) text += '\n';
        text += row.keys;
        text += " : ";
        text += row.effect;
    }
    return text;
}

void ClientApp::speak_key_help() { voice_to_speak(key_help_text(), true); }

}  // namespace orlune
