/*
 * Holds the client's key list as a fixed table of key and effect pairs, joins it into a single
 * text with one line per row, and has the client speak that text at once.
 */
#include "app/speech/key_help.h"

#include "app/client_app.h"

namespace orlune {

// The table is built on the first call only, and every caller gets a reference to that same vector
// afterwards.
const std::vector<KeyHelpRow>& key_help_rows() {
    // The README's table of keys, row for row.
    static const std::vector<KeyHelpRow> rows = {
        {"Alt+Flèche haut, Alt+Flèche bas", "relit la ligne précédente ou suivante de la revue"},
        {"Alt+Début, Alt+Fin", "relit sa première ou sa dernière ligne"},
        {"F1", "demande au serveur son aide clavier"},
        {"F2", "les faits du monde et les deux horloges"},
        {"F6", "ouvre la fenêtre du journal, ou la ferme ; Échap la ferme aussi"},
        {"Alt+1 à Alt+9, Alt+0", "lit la 1re à la 10e ligne la plus récente de la revue ; deux fois de suite, la copie"},
        {"Ctrl+F, dans le journal", "rechercher ; Entrée ou F3 : plus ancien, Maj+F3 : plus récent, "
                                    "Échap : retour au texte"},
        {"Ctrl+C, dans le journal", "copie la sélection"},
        {"Ctrl+F1", "cette liste des touches"},
        {"F7", "va au livre ouvert, ou en revient"},
        {"Tab, Maj+Tab", "dans la ligne de saisie : complète le mot, suggestion suivante ou précédente"},
        {"Flèche haut, Flèche bas", "dans la ligne de saisie : les commandes envoyées avant"},
        {"Échap", "le bouton d'arrêt de l'alarme, ou les boutons de commande de la fenêtre étroite, et retour"},
        {"Ctrl seul", "fait taire la voix intégrée"},
    };
    return rows;
}

std::string key_help_text() {
    std::string text;
    for (const auto& row : key_help_rows()) {
        // A newline goes only between rows, so the text neither starts nor ends with one; an empty
        // table would give an empty text.
        if (!text.empty()) text += '\n';
        text += row.keys;
        text += " : ";
        text += row.effect;
    }
    return text;
}

// The true flag is voice_to_speak's interrupt, so the list cuts off speech already under way.
void ClientApp::speak_key_help() { voice_to_speak(key_help_text(), true); }

}  // namespace orlune
