"""One player's connection: the greeting, the login and the game commands.

A session never raises on what the client sends: bad requests are logged
and dropped, unknown commands get a French error line."""

import logging
import re
import unicodedata

from . import content
from .town import DIRECTIONS, DIRECTION_ALIASES, START, TOWARDS
from .wire import BadRequest, REQ_PREFIX, cmd, encode_batch, interrupting, parse_request

log = logging.getLogger("demo-server")

# Letters, with an inner apostrophe or hyphen: "Anne-Sophie", "D'Artagnan".
NAME_RE = re.compile(r"[^\W\d_](?:[^\W\d_]|['-]){0,18}[^\W\d_]")
SOUND_NAME_RE = re.compile(r"[\w-]{1,40}")
MARKUP_RE = re.compile(r"&CLR\[[^\]]*\]|&ECL")
BURST_LINES = 200
BURST_BATCH = 50
MAX_ECHO = 300
MAX_COMPLETE = 1000

NEW, NAME, PASSWORD, GAME, CLOSED = "new", "name", "password", "game", "closed"


def plain(text, limit=MAX_ECHO):
    """Player text echoed to others: no colour markers, no line breaks."""
    text = MARKUP_RE.sub("", text)
    text = " ".join(text.split())
    return text[:limit]


def fold(text):
    """Case- and accent-blind form, so "ecou" completes to "écouter"."""
    decomposed = unicodedata.normalize("NFD", text.casefold())
    return "".join(c for c in decomposed if not unicodedata.combining(c))


def completion_pool(command, world):
    command = fold(command)
    if command == "anim":
        return content.ANIMATION_TYPES
    if command == "listes":
        return content.LIST_SAMPLES
    if command == "son":
        return list(content.SOUND_EVENTS)
    if command == "jouer":
        return content.SOUND_NAMES
    if command in ("aide", "help"):
        return content.HELP_TOPICS
    if command == "alarme":
        return ["off"]
    if command in ("tell", "attaquer"):
        return sorted(s.name for s in world.players()) + (["mannequin"] if command == "attaquer" else [])
    return []


def complete(line, world):
    """(start, candidates) for the word at the end of line; start counts characters."""
    if len(line) > MAX_COMPLETE:
        return 0, []
    start = len(line)
    while start > 0 and not line[start - 1].isspace():
        start -= 1
    word = line[start:]
    before = line[:start].split()
    if not before:
        if not word:
            return start, []
        pool = content.COMMANDS
    elif len(before) == 1:
        pool = completion_pool(before[0], world)
    else:
        pool = []
    key = fold(word)
    return start, [c for c in pool if fold(c).startswith(key)]


class Session:
    def __init__(self, world, send, close, peer="?"):
        self.world = world
        self._send = send
        self._close = close
        self.peer = peer
        self.state = NEW
        self.name = None
        self.pos = START
        self.zstd = False
        self.interrupts = False
        self.alarm_on = False
        self.anim_serial = 0
        self.layout = None
        self.utc_offset_minutes = None
        self.voices = []
        self.local_sounds = []

    # -- state seen by the world and the server

    @property
    def greeted(self):
        return self.state != NEW and self.state != CLOSED

    @property
    def in_game(self):
        return self.state == GAME

    def expects_password(self, frame):
        return self.state == PASSWORD and not frame.startswith(REQ_PREFIX)

    def send(self, item):
        if self.state != CLOSED:
            self._send(item)

    def send_all(self, messages):
        """Several messages at once: one compressed batch when the client takes zstd."""
        if self.zstd and len(messages) > 1:
            self.send(encode_batch(messages))
        else:
            for m in messages:
                self.send(m)

    def close(self, reason):
        """Ends the connection from our side, after what was already sent."""
        if self.state != CLOSED:
            self.disconnected()
            self._close(reason)

    def disconnected(self):
        if self.state != CLOSED:
            log.info("%s : départ%s", self.peer, f" ({self.name})" if self.in_game else "")
            self.world.leave(self)
            self.state = CLOSED

    # -- incoming frames

    def on_text(self, frame):
        if frame.startswith(REQ_PREFIX):
            try:
                req = parse_request(frame[len(REQ_PREFIX):])
            except BadRequest as exc:
                shown = "(masqué)" if self.state == PASSWORD else frame[:200]
                log.warning("%s : requête ignorée (%s) : %s", self.peer, exc, shown)
                return
            self.on_request(req)
        elif self.state == NEW:
            log.warning("%s : commande reçue avant hello, ignorée", self.peer)
        elif self.state == NAME:
            self.on_name(frame)
        elif self.state == PASSWORD:
            self.on_password()
        elif self.state == GAME:
            self.on_command(frame)

    def on_binary(self, frame):
        log.warning("%s : trame binaire de %d octets ignorée", self.peer, len(frame))

    # -- requests

    def on_request(self, req):
        op = req["op"]
        if op == "hello":
            self.on_hello(req)
            return
        if self.state == NEW:
            log.warning("%s : requête %s avant hello, ignorée", self.peer, op)
            return
        if op == "news":
            self.send(cmd("news", **content.news_page(req["offset"])))
        elif op == "recover":
            if self.state in (NAME, PASSWORD):
                if self.state == PASSWORD:
                    self.send(cmd("mask", on=False))
                self.name = self.free_name("Voyageur")
                self.send("Votre session reprend là où vous l'aviez laissée.")
                self.enter_game()
        elif op == "layout":
            self.layout = (req["compact"], req.get("columns"))
        elif op == "clock":
            self.utc_offset_minutes = req["utc_offset_minutes"]
        elif op == "voices":
            self.voices = req["voices"]
        elif op == "local_sounds":
            self.local_sounds = req["names"]
        elif op == "complete":
            start, candidates = complete(req["line"], self.world)
            self.send(cmd("completions", line=req["line"], start=start, candidates=candidates))
        elif op == "alarm_stop":
            if self.alarm_on:
                self.alarm_on = False
                self.send("Les cloches du beffroi se taisent.")
        elif op == "keyboard_help":
            self.send(content.KEYBOARD_HELP)

    def on_hello(self, req):
        if self.state != NEW:
            log.warning("%s : second hello ignoré", self.peer)
            return
        self.zstd = "zstd" in req.get("compression", [])
        self.interrupts = "speech_interrupt" in req.get("features", [])
        log.info("%s : hello du client %s", self.peer, plain(req["client_version"], 40))
        self.world.join(self)
        if not self.world.options.greeting:
            self.name = self.free_name("Testeur")
            self.state = GAME
            return
        self.state = NAME
        options = self.world.options
        self.send_all([
            self.world.world_message(),
            cmd("news", **content.news_page(0)),
            cmd("theme", **content.theme(options.screen_reader, options.builtin_voice, options.colours)),
            content.WELCOME,
            cmd("prompt", lines=[]),
            "Quel est votre nom, voyageur ?",
        ])

    # -- login

    def free_name(self, base):
        name, n = base, 1
        while self.world.name_taken(name):
            n += 1
            name = f"{base}{n}"
        return name

    def on_name(self, frame):
        name = frame.strip()
        if not NAME_RE.fullmatch(name):
            self.send("Ce nom ne convient pas : de 2 à 20 lettres, sans espace ni chiffre. "
                      "Quel est votre nom ?")
            return
        name = name[0].upper() + name[1:].lower()
        if self.world.name_taken(name):
            self.send(f"{name} est déjà parmi nous. Choisissez un autre nom.")
            return
        self.name = name
        self.state = PASSWORD
        self.send("Mot de passe :")
        self.send(cmd("mask", on=True))

    def on_password(self):
        # Any password opens the demo world; it is neither kept nor logged.
        self.send(cmd("mask", on=False))
        # Someone may have taken the name while we typed the password.
        self.name = self.free_name(self.name)
        self.enter_game()

    def enter_game(self):
        log.info("%s : %s entre dans le jeu", self.peer, self.name)
        self.state = GAME
        self.pos = START
        self.send_all([
            f"Bienvenue, &CLR[#3fd0a0]{self.name}&ECL ! Tapez « aide » pour la liste des commandes.",
            cmd("sound", event="connexion"),
            *[cmd(op, **fields) for op, fields in content.status_lists("pleines", self.name)],
        ])
        self.show_room()
        self.world.broadcast_room(self.pos, f"{self.name} surgit d'un portail.", self)
        self.world.players_changed(moved=self)

    # -- game

    def prompt_message(self):
        room = self.world.town.room(self.pos)
        return cmd("prompt", lines=[f"&CLR[#3fd0a0]{self.name}&ECL — {room.name}",
                                    "PV 42/42 · Mana 17/17 · Or 12"])

    def map_message(self):
        others = [s.pos for s in self.world.players() if s is not self]
        return cmd("map", rooms=self.world.town.map_rooms(self.pos, others))

    def send_map(self):
        self.send(self.map_message())

    def room_text(self):
        others = [s.name for s in self.world.others_at(self.pos, self)]
        return self.world.town.describe(self.pos, others)

    def show_room(self):
        room = self.world.town.room(self.pos)
        self.send(self.prompt_message())
        self.send(self.map_message())
        self.send(self.room_text())
        for line in room.ambience:
            self.send(line)

    def on_command(self, frame):
        line = frame.strip()
        if not line:
            return
        verb, _, arg = line.partition(" ")
        verb, arg = verb.lower(), arg.strip()
        verb = DIRECTION_ALIASES.get(verb, verb)
        if verb in DIRECTIONS:
            self.move(verb)
            return
        handler = self.COMMANDS.get(fold(verb))
        if handler is None:
            self.send(f"Commande inconnue : « {plain(verb, 40)} ». Tapez « aide » pour la liste des commandes.")
            return
        handler(self, arg)

    def move(self, direction):
        target = self.world.town.neighbour(self.pos, direction)
        if target is None:
            self.send("Vous ne pouvez pas aller par là.")
            return
        old = self.pos
        self.world.broadcast_room(old, f"{self.name} part {TOWARDS[direction]}.", self)
        self.pos = target
        self.send(cmd("sound", event="deplacement"))
        self.show_room()
        self.world.broadcast_room(target, f"{self.name} arrive.", self)
        self.world.refresh_maps(moved=self)

    def do_look(self, arg):
        self.send(self.room_text())

    def do_say(self, arg):
        text = plain(arg)
        if not text:
            self.send("Dire quoi ?")
            return
        self.send(f"Vous dites : « {text} »")
        self.world.broadcast_room(self.pos, f"{self.name} dit : « {text} »", self)

    def do_shout(self, arg):
        text = plain(arg)
        if not text:
            self.send("Crier quoi ?")
            return
        self.send(f"Vous criez : « {text} »")
        if self.world.options.greeting:
            for s in self.world.players():
                if s is not self:
                    s.send(f"{self.name} crie : « {text} »")

    def do_group_say(self, arg):
        text = plain(arg)
        self.send(f"Vous dites au groupe : « {text} »" if text else "Dire quoi au groupe ?")

    def do_clan_say(self, arg):
        self.send("Vous n'appartenez à aucun clan.")

    def do_tell(self, arg):
        who, _, text = arg.partition(" ")
        text = plain(text)
        target = self.world.find_player(who) if who else None
        if target is None or not text:
            self.send("À qui ? Tapez : tell <nom> <message>.")
            return
        self.send(f"Vous dites à {target.name} : « {text} »")
        if target is not self:
            target.send(f"{self.name} vous dit : « {text} »")

    def do_reply(self, arg):
        self.send("Personne ne vous a parlé pour l'instant.")

    def do_who(self, arg):
        lines = self.world.who_lines()
        self.send(cmd("who", entries=lines))
        count = len(lines)
        head = "Une seule personne en ligne :" if count == 1 else f"{count} personnes en ligne :"
        self.send("\n".join([head] + lines))

    def do_score(self, arg):
        self.send("\n".join([
            f"&CLR[#3fd0a0]{self.name}&ECL, aventurier de niveau 3",
            "Points de vie : 42/42 · Mana : 17/17",
            "Force 12 · Agilité 14 · Esprit 11",
            f"Il est {self.world.clock.time_text()} à Orlune.",
        ]))

    def do_state(self, arg):
        self.send("Vous êtes en pleine forme, un peu fatigué tout de même.")

    def do_bag(self, arg):
        self.send("\n".join([
            "Votre sac contient :",
            "  une épée rouillée",
            "  une lanterne de papier",
            "  &CLR[#ffd27f]12 pièces d'or&ECL",
        ]))

    def do_search(self, arg):
        self.send(cmd("sound", event="butin"))
        self.send("Vous trouvez &CLR[#ffd27f]3 pièces d'argent&ECL sous un pavé descellé.")

    def do_attack(self, arg):
        target = plain(arg, 40) or "le mannequin d'entraînement"
        self.send(cmd("sound", event="combat"))
        self.send(f"Vous attaquez {target} ! Votre épée rouillée rebondit avec un bruit mat.")

    def do_wait(self, arg):
        self.send(f"Vous attendez un moment. Il est {self.world.clock.time_text()}.")

    def do_harness(self, arg):
        self.send("Il n'y a aucune monture à atteler ici.")

    def do_listen(self, arg):
        self.send("Vous entendez le vent siffler entre les toits.")

    def do_help(self, arg):
        topic = fold(arg)
        if not topic:
            self.send(content.HELP)
        elif topic in content.HELP_PAGES:
            self.send(content.HELP_PAGES[topic])
        else:
            self.send(f"Aucune aide sur « {plain(arg, 40)} ». Essayez : aide cgu, aide confidentialite.")

    def do_book(self, arg):
        self.send(cmd("book", **content.BOOK))

    def do_alarm(self, arg):
        word = fold(arg)
        if word in ("off", "stop"):
            self.alarm_on = False
            self.send(cmd("alarm_off"))
            return
        if word and not (word.isdigit() and 1 <= int(word) <= len(content.ALARMS)):
            self.send(f"Combien d'alarmes ? De 1 à {len(content.ALARMS)}, ou alarme off.")
            return
        self.alarm_on = True
        self.send(cmd("sound", event="alarme"))
        for title, message in content.ALARMS[:int(word or 1)]:
            self.send(cmd("alarm", title=title, message=message))

    def do_facts(self, arg):
        word = fold(arg)
        if word == "vide":
            # Only what every world message must carry: the banner then
            # shows the count and the client's version.
            self.send(cmd("world", players=len(self.world.players()), time="", season="", weather="",
                          cycle="", server_version=""))
            return
        self.send(self.world.world_message())
        facts = self.world.facts()
        self.send(f"Le monde : {facts['players']} en ligne, {facts['time']}, {facts['weather']} "
                  f"({facts['season'].lower()}).")

    def do_phase(self, arg):
        minutes = content.PHASES.get(fold(arg))
        if minutes is None:
            self.send("Phases : " + ", ".join(content.PHASES) + ".")
            return
        self.world.set_time(minutes, self)
        self.send(f"Le temps file : il est {self.world.clock.time_text()} à Orlune.")

    def do_theme(self, arg):
        colours = fold(arg)
        if colours not in content.THEME_COLOURS:
            self.send("Thèmes : " + ", ".join(content.THEME_COLOURS) + ".")
            return
        options = self.world.options
        self.send(cmd("theme", **content.theme(options.screen_reader, options.builtin_voice, colours)))

    def do_anim(self, arg):
        words = arg.lower().split()
        kind = words[0] if words else ""
        frame = words[1] if len(words) > 1 else None
        if kind not in content.ANIMATION_TYPES or len(words) > 2 or frame not in (None, *content.ANIM_FRAMES):
            self.send("Types d'animation : " + ", ".join(content.ANIMATION_TYPES) + ". "
                      "Ajoutez « cadre » ou « libre » pour choisir le cadre, « boucle » pour sans fin.")
            return
        self.anim_serial += 1
        self.send(cmd("anim", **content.anim_spec(kind, self.anim_serial, frame)))

    def do_lists(self, arg):
        sample = content.status_lists(fold(arg), self.name)
        if sample is None:
            self.send("Listes : " + ", ".join(content.LIST_SAMPLES) + ".")
            return
        self.send_all([cmd(op, **fields) for op, fields in sample])
        self.send("Les listes de l'état changent.")

    def do_sound(self, arg):
        if arg not in content.SOUND_EVENTS:
            self.send("Événements sonores : " + ", ".join(content.SOUND_EVENTS) + ".")
            return
        self.send(cmd("sound", event=arg))

    def do_play(self, arg):
        if not SOUND_NAME_RE.fullmatch(arg):
            self.send("Jouer quel son ? Par exemple : jouer cloche.")
            return
        self.send(cmd("play", sound=arg))

    def do_burst(self, arg):
        lines = [f"Rafale {i:03d}/{BURST_LINES} : une nuée de chauves-souris traverse la place."
                 for i in range(1, BURST_LINES + 1)]
        if not self.zstd:
            for line in lines:
                self.send(line)
            return
        for i in range(0, len(lines), BURST_BATCH):
            self.send(encode_batch(lines[i:i + BURST_BATCH]))

    def do_title(self, arg):
        text = plain(arg, 80)
        if not text:
            self.send("Quel titre ? Tapez : titre <texte>.")
            return
        self.send(cmd("title", text=text))

    def do_urgent(self, arg):
        text = "&CLR[#ff5050]Urgence :&ECL un portail s'effondre sur la place !"
        self.send(interrupting(text) if self.interrupts else text)

    def do_refuse(self, arg):
        self.send(cmd("refused", notice="Ce client n'est plus accepté par le serveur de "
                                        "démonstration. Installez la dernière version d'Orlune."))
        self.close("client refusé")

    def do_quit(self, arg):
        self.send(f"À bientôt, {self.name} !")
        self.close("au revoir")

    COMMANDS = {
        "regarder": do_look, "look": do_look, "l": do_look, "voir": do_look,
        "dire": do_say, "say": do_say, "crier": do_shout, "shout": do_shout,
        "gsay": do_group_say, "csay": do_clan_say, "tell": do_tell, "reply": do_reply,
        "qui": do_who, "who": do_who, "score": do_score, "*state": do_state, "etat": do_state,
        "sac": do_bag, "fouiller": do_search, "attaquer": do_attack, "attendre": do_wait,
        "atteler": do_harness, "ecouter": do_listen, "aide": do_help, "help": do_help,
        "livre": do_book, "alarme": do_alarm, "anim": do_anim, "listes": do_lists, "son": do_sound,
        "jouer": do_play, "rafale": do_burst, "titre": do_title, "urgence": do_urgent,
        "monde": do_facts, "phase": do_phase, "theme": do_theme,
        "refuse": do_refuse, "quitter": do_quit,
    }
