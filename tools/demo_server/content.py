"""Fixed texts and records of the demo world: news, book, help pages,
keyboard help, the theme and the animation samples."""

import datetime

SERVER_VERSION = "demo-1.4.0"
NEWS_PAGE = 10

COMMANDS = [
    "aide", "alarme", "anim", "attaquer", "attendre", "atteler", "bas", "dire",
    "écouter", "est", "fouiller", "haut", "help", "jouer", "listes", "livre", "look", "monde",
    "nord", "ouest", "phase", "qui", "quitter", "rafale", "refuse", "regarder", "sac", "say",
    "score", "son", "sud", "theme", "titre", "urgence", "who",
]
HELP_TOPICS = ["cgu", "confidentialite"]

ANIMATION_TYPES = [
    "none", "converge", "typewriter", "fade", "slide", "wave", "rainbow", "blink",
    "scroll", "bounce", "shake", "pulse", "rise", "decode", "neon", "sweep", "gather",
    "gradient", "color_cycle", "color_pulse", "color_wipe", "flicker",
]

SOUND_EVENTS = {
    "connexion": "cloche",
    "deplacement": "pas",
    "combat": "epee1 epee2 epee3",
    "orage": "tonnerre",
    "alarme": "alarme",
    "butin": "pieces",
}
SOUND_TRIGGERS = [
    {"pattern": "Vous entendez *", "kind": "joker", "sound": "vent"},
    {"pattern": "porte", "kind": "regex", "sound": "porte"},
    {"pattern": "(?i)tonnerre", "kind": "regex", "sound": "tonnerre"},
]
SOUND_NAMES = sorted({name for names in SOUND_EVENTS.values() for name in names.split()}
                     | {t["sound"] for t in SOUND_TRIGGERS})


# Background and text colours of the themes the player can pick.
THEME_COLOURS = {"sombre": ("#1a1a1a", "#e0e0e0"), "clair": ("#f4f1ea", "#202020")}

# The clock's time for each day phase the player can ask for, in minutes.
PHASES = {"aube": 6 * 60, "jour": 12 * 60, "crepuscule": 20 * 60, "nuit": 23 * 60}

# Alarms raised one after the other by "alarme N".
ALARMS = [
    ("Alerte au beffroi", "Les cloches sonnent : des créatures franchissent les portails !"),
    ("Incendie au port", "Les entrepôts des quais brûlent, la garde demande des seaux."),
    ("Marée haute", "L'eau monte sur la place des Portails, gagnez les hauteurs."),
    ("Orage magique", "Des éclairs verts frappent les toits de la ville basse."),
    ("Siège", "Une armée d'ombres campe devant la porte nord."),
]


def theme(screen_reader=False, builtin_voice=False, colours="sombre"):
    background, foreground = THEME_COLOURS[colours]
    return {
        "font_size": 15,
        "background_color": background,
        "foreground_color": foreground,
        "screen_reader": screen_reader,
        "builtin_voice": builtin_voice,
        "sounds": True,
        "sound_events": dict(SOUND_EVENTS),
        "sound_triggers": [dict(t) for t in SOUND_TRIGGERS],
    }


WELCOME = (
    "&CLR[#3fd0a0]Bienvenue à Orlune&ECL, la cité portuaire au carrefour des mondes.\n"
    "Ceci est le monde de démonstration : tout y est factice, rien n'est conservé."
)

_NEWS_TOPICS = [
    ("Nouvelle carte du port", "La carte montre désormais les quais et les entrepôts."),
    ("Les portails s'agitent", "Des voyageurs signalent des lueurs étranges sur la place."),
    ("Correction des sons de pas", "Les pas ne se répètent plus deux fois de suite."),
    ("Fête des lanternes", "Rendez-vous rue des Lanternes à la tombée de la nuit."),
    ("Équilibrage du combat", "Les épées rouillées font un peu moins de dégâts."),
    ("Nouveau livre à la bibliothèque", "Tapez « livre » pour lire les Chroniques d'Orlune."),
]


def _news_article(index):
    # Index 0 is the newest; one article every four days.
    day = datetime.date(2026, 12, 1) - datetime.timedelta(days=4 * index)
    topic, body = _NEWS_TOPICS[index % len(_NEWS_TOPICS)]
    article = {
        "date": day.isoformat(),
        "title": f"{topic} (n° {30 - index})",
        "body": body,
    }
    if index % 5 == 0:
        article["server_version"] = f"1.{4 - index // 10}.{index % 10}"
    if index % 7 == 0:
        article["client_version"] = f"0.{16 - index // 7}.0"
    return article


NEWS = [_news_article(i) for i in range(30)]


def news_page(offset):
    total = len(NEWS)
    if offset >= total:
        offset = max(0, total - NEWS_PAGE)
    return {"articles": NEWS[offset:offset + NEWS_PAGE], "offset": offset, "total": total}


BOOK = {
    "title": "Chroniques d'Orlune",
    "version": "1.2",
    "chapters": [
        {"title": "I. La cité des portails",
         "content": "Orlune naquit d'un &CLR[#7fb3ff]portail&ECL ouvert par erreur.\n"
                    "Les premiers marchands y dressèrent leurs tentes avant même que "
                    "les magiciens aient compris ce qu'ils avaient fait."},
        {"title": "II. Les guildes",
         "content": "Trois guildes se partagent la ville : les Forgerons, les Passeurs "
                    "et les &CLR[#e8c170|it:1]Lanterniers&ECL.\n"
                    "Chacune garde un portail et en tire sa fortune."},
        {"title": "III. Le grand orage",
         "content": "L'hiver de l'an 312, le &CLR[#ffd27f]tonnerre&ECL gronda neuf jours.\n"
                    "Quand il cessa, un quatrième portail s'était ouvert sous la place."},
    ],
}

KEYBOARD_HELP = "\n".join([
    "Raccourcis clavier du client Orlune :",
    "Alt+Flèche haut et Alt+Flèche bas : relire la ligne précédente ou suivante.",
    "Alt+Début et Alt+Fin : relire la première ou la dernière ligne.",
    "F6 : ouvrir ou fermer le journal des messages ; Échap le ferme aussi.",
    "F7 : aller au livre ouvert et revenir à la saisie ; dans le livre, flèches pour choisir un chapitre, "
    "Tab pour passer de la liste au texte, Échap pour le fermer.",
    "F1 : cette aide.",
    "F2 : entendre les nouvelles du monde et les deux horloges : joueurs en ligne, heure en jeu, "
    "heure locale, météo.",
    "Tab : compléter le mot en cours ; Tab et Maj+Tab passent d'une suggestion à l'autre, "
    "Échap annule.",
    "Flèche haut et Flèche bas dans la saisie : commandes précédentes.",
    "Ctrl seul : faire taire la voix intégrée.",
    "/unlog : revenir à l'écran d'accueil.",
])

HELP = "\n".join([
    "&CLR[#3fd0a0]Commandes du monde de démonstration&ECL",
    "Se déplacer : nord, sud, est, ouest, haut, bas (ou n, s, e, o).",
    "regarder, dire <texte>, qui, score, sac, fouiller, attaquer <cible>, écouter.",
    "livre, alarme [1 à 5] (alarme off pour l'arrêter), titre <texte>, urgence, rafale.",
    "monde [vide], phase <aube|jour|crepuscule|nuit>, theme <clair|sombre>.",
    "anim <type> [cadre|libre] [boucle], listes <pleines|vides|longues|expedition>,",
    "son <événement>, jouer <son>, refuse, quitter.",
    "aide cgu et aide confidentialite : conditions d'utilisation et vie privée.",
])

HELP_PAGES = {
    "cgu": "\n".join([
        "&CLR[#3fd0a0]Conditions générales d'utilisation&ECL",
        "Le jeu est gratuit ; il ne vend rien et n'affiche aucune publicité.",
        "Respectez les autres joueurs : pas d'insultes, pas de harcèlement.",
        "Ce serveur de démonstration peut être arrêté à tout moment.",
    ]),
    "confidentialite": "\n".join([
        "&CLR[#3fd0a0]Confidentialité&ECL",
        "Le serveur de démonstration ne conserve rien : ni nom, ni mot de passe.",
        "Aucune mesure d'audience, aucun cookie.",
    ]),
}

_ANIM_LINES = [
    "  ~ Orlune ~  ",
    "la cité des &CLR[#7fb3ff]portails&ECL",
]

# Per type: (duration in ms, cycles, boxed, align, split, easing)
_ANIM_STYLE = {
    "none": (1000, 1, True, "left", "halves", "linear"),
    "converge": (1500, 1, True, "center", "halves", "ease_out"),
    "typewriter": (1200, 1, False, "left", "halves", "linear"),
    "blink": (800, 3, False, "center", "halves", "linear"),
    "color_cycle": (2000, 2, True, "center", "alternate", "linear"),
    "color_wipe": (1500, 1, True, "right", "halves", "ease_in_out"),
    "gather": (1500, 1, True, "center", "alternate", "ease_in_out"),
}


ANIM_FRAMES = ("cadre", "libre", "boucle")


def anim_spec(kind, serial, frame=None):
    """The sample block of one type; "cadre" or "libre" forces the frame on
    or off, "boucle" makes it play until it leaves the journal."""
    duration, cycles, boxed, align, split, easing = _ANIM_STYLE.get(
        kind, (1500, 1, True, "center", "halves", "ease_out"))
    if frame in ("cadre", "libre"):
        boxed = frame == "cadre"
    elif frame == "boucle":
        cycles = 0
    zone = {"width": 30, "border": boxed, "align": align}
    if boxed:
        zone["border_color"] = "#3fd0a0"
        zone["title"] = kind
    return {
        "id": f"demo-{kind}-{serial}",
        "header": f"&CLR[#e8c170]Animation « {kind} »&ECL",
        "zone": zone,
        "lines": list(_ANIM_LINES),
        "animation": kind,
        "duration_ms": duration,
        "cycles": cycles,
        "params": {
            "split": split,
            "easing": easing,
            "stagger_ms": 40,
            "color_from": "#ff5050",
            "color_to": "#50c8ff",
            "colors": ["#ff2626", "#ffff26", "#26ff26", "#26ffff"],
            "fade_in": True,
        },
    }


STATUS = {
    "group": ["{name} (chef) — PV 42/42", "Brindille — PV 30/31"],
    "exped": {"name": "Expédition des Marais Brumeux", "countdown": "départ dans 12 min"},
    "bless": ["&CLR[#7fb3ff]Bénédiction de Lunora&ECL (10 min)", "Pas léger (3 min)"],
    "curs": ["&CLR[#ff7f7f]Fatigue légère&ECL (2 min)"],
    "inter": ["Garde de la ville en patrouille", "  relève à minuit"],
}

LIST_SAMPLES = ["pleines", "vides", "longues", "expedition"]


def status_lists(sample, name):
    """The list messages of a sample state, as (op, fields) pairs, or None."""
    if sample == "pleines":
        return [
            ("group", {"entries": [line.format(name=name) for line in STATUS["group"]]}),
            ("exped", dict(STATUS["exped"])),
            ("bless", {"entries": list(STATUS["bless"])}),
            ("curs", {"entries": list(STATUS["curs"])}),
            ("inter", {"entries": list(STATUS["inter"])}),
        ]
    if sample == "vides":
        # An expedition without a name empties its box, whatever the countdown.
        return [
            ("group", {"entries": []}),
            ("exped", {"name": "", "countdown": "départ dans 12 min"}),
            ("bless", {"entries": []}),
            ("curs", {"entries": []}),
            ("inter", {"entries": []}),
        ]
    if sample == "longues":
        return [("bless", {"entries": [f"&CLR[#7fb3ff]Bénédiction n° {i}&ECL" + ("" if i % 3 else "\n  (renouvelable)")
                                       for i in range(1, 21)]})]
    if sample == "expedition":
        return [("exped", {"name": "Expédition des Cimes", "countdown": "départ dans 1 min 30 s"})]
    return None
