/*
 * Builds the welcome screen's status line, button label and spoken status from the connection
 * state, with a refusal notice taking precedence for both the written and spoken status.
 */
#include "app/welcome/welcome_texts.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "app/client_app.h"

namespace orlune {

StatusLine welcome_status_line(const ClientApp& app, double now) {
    // A refusal outranks every connection state, including Online.
    if (app.refused_notice) return {"✖ Ce client est trop ancien pour le serveur", StatusTone::Error};
    switch (app.conn_state) {
    case ConnState::Connecting:
        return {"◌ Connexion au serveur…", StatusTone::Connecting};
    case ConnState::Online:
        return {"● Serveur en ligne", StatusTone::Online};
    case ConnState::Offline:
        break;
    }
    // Seconds left are rounded up: with retry_at 10.2 and now 7, ceil(3.2) gives "dans 4
    // secondes". A retry that is absent or already due gives 0 and the ellipsis form, and very
    // large waits are clamped to the uint32 maximum.
    std::uint32_t s = 0;
    if (app.retry_at) {
        const double left = std::ceil(*app.retry_at - now);
        if (left > 0) s = left >= std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                             : static_cast<std::uint32_t>(left);
    }
    const std::string head = "✖ Serveur hors ligne — nouvelle tentative";
    if (s == 0) return {head + "…", StatusTone::Error};
    if (s == 1) return {head + " dans 1 seconde", StatusTone::Error};
    return {head + " dans " + std::to_string(s) + " secondes", StatusTone::Error};
}

std::string welcome_button_text(ConnState state) {
    // The padding spaces widen the button, and welcome_gui trims them for the spoken name.
    return state == ConnState::Online ? "  Entrer dans Orlune  " : "  Réessayer maintenant  ";
}

std::string welcome_spoken_status(ConnState state, const std::optional<std::string>& refused_notice) {
    if (refused_notice) return *refused_notice;
    switch (state) {
    case ConnState::Connecting:
        return "Connexion au serveur en cours.";
    case ConnState::Online:
        return "Serveur en ligne. Appuyez sur Entrée pour entrer dans Orlune.";
    case ConnState::Offline:
        break;
    }
    return "Serveur hors ligne : le jeu est injoignable. Une nouvelle tentative se fera              "
           "d'elle-même ; appuyez sur Entrée pour réessayer tout de suite.";
}

}  // namespace orlune
