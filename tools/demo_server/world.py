"""State shared by every connection: the town, the clock and who is where."""

from dataclasses import dataclass

from . import content
from .town import Town, WorldClock
from .wire import cmd


@dataclass
class Options:
    screen_reader: bool = False
    builtin_voice: bool = False
    # False: only answers, never a message the player did not ask for.
    greeting: bool = True
    # The theme's colours sent at each connection: "sombre" or "clair".
    colours: str = "sombre"


class World:
    def __init__(self, options=None, clock=None):
        self.options = options or Options()
        self.town = Town()
        self.clock = clock or WorldClock()
        self.sessions = []

    def join(self, session):
        self.sessions.append(session)

    def leave(self, session):
        if session in self.sessions:
            self.sessions.remove(session)
            if session.in_game:
                self.broadcast_room(session.pos, f"{session.name} disparaît dans un éclair bleu.", session)
                self.players_changed(moved=session)

    def players(self):
        return [s for s in self.sessions if s.in_game]

    def name_taken(self, name):
        return any(s.name and s.name.casefold() == name.casefold() for s in self.players())

    def find_player(self, name):
        for s in self.players():
            if s.name.casefold() == name.casefold():
                return s
        return None

    def others_at(self, pos, exclude):
        return [s for s in self.players() if s is not exclude and s.pos == pos]

    def facts(self):
        return {
            "players": len(self.players()),
            "time": self.clock.time_text(),
            "season": self.clock.season(),
            "weather": self.clock.weather(),
            "cycle": self.clock.cycle(),
            "server_version": content.SERVER_VERSION,
        }

    def world_message(self):
        return cmd("world", **self.facts())

    def who_lines(self):
        return [f"{s.name} — {self.town.room(s.pos).name}" for s in self.players()]

    def broadcast_room(self, pos, text, exclude):
        if not self.options.greeting:
            return
        for s in self.others_at(pos, exclude):
            s.send(text)

    def players_changed(self, moved=None):
        """Someone came or went: new counts, who lists and map markers for all."""
        if not self.options.greeting:
            return
        world, who = self.world_message(), cmd("who", entries=self.who_lines())
        for s in self.sessions:
            if s.greeted:
                s.send(world)
            if s.in_game:
                s.send(who)
        self.refresh_maps(moved)

    def refresh_maps(self, moved):
        # The one who moved already has a fresh map.
        if not self.options.greeting:
            return
        for s in self.players():
            if s is not moved:
                s.send_map()

    def set_time(self, minutes, asked_by):
        """The clock jumps to a time of this day; every window hears of it."""
        self.clock.minutes = minutes % (24 * 60)
        world = self.world_message()
        asked_by.send(world)
        if not self.options.greeting:
            return
        for s in self.sessions:
            if s.greeted and s is not asked_by:
                s.send(world)

    def tick(self):
        storm = self.clock.advance()
        if not self.options.greeting:
            return
        world = self.world_message()
        for s in self.sessions:
            if s.greeted:
                s.send(world)
            if storm and s.in_game:
                s.send("Le ciel s'assombrit d'un coup : un orage éclate sur Orlune.")
                s.send(cmd("sound", event="orage"))
