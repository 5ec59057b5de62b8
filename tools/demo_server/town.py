"""The demo town: rooms on a grid, the map around a player, and the world
clock with its season and weather."""

from dataclasses import dataclass, field

# Terrain colour indexes understood by the client's map.
STONE, ROAD, GRASS, FOREST, SAND, WOOD, CRYPT, WATER, DEEP_WATER, DIRT = range(1, 11)

# Marker indexes: the player is the yellow circle; other players purple.
MARK_SELF, MARK_OTHER, MARK_SHOP, MARK_INN = 1, 3, 5, 6

DIRECTIONS = {
    "nord": (0, 1, 0),
    "sud": (0, -1, 0),
    "est": (1, 0, 0),
    "ouest": (-1, 0, 0),
    "haut": (0, 0, 1),
    "bas": (0, 0, -1),
}
DIRECTION_ALIASES = {"n": "nord", "s": "sud", "e": "est", "o": "ouest"}
# "vers le nord", "vers le haut"...
TOWARDS = {"nord": "vers le nord", "sud": "vers le sud", "est": "vers l'est",
           "ouest": "vers l'ouest", "haut": "vers le haut", "bas": "vers le bas"}
ORDER = ["nord", "sud", "est", "ouest", "haut", "bas"]


def title(text):
    return f"&CLR[#e8c170]{text}&ECL"


@dataclass
class Room:
    pos: tuple
    name: str
    description: str
    terrain: int
    marker: int = 0
    # Lines sent as messages of their own on entering, so that whole-line
    # sound triggers can match them.
    ambience: list = field(default_factory=list)


ROOMS = [
    Room((0, 0, 0), "Place des Portails",
         "Une vaste place pavée entoure une fontaine de pierre bleue. Trois grands "
         "&CLR[#7fb3ff]portails&ECL de lumière y bourdonnent doucement, ouverts sur des "
         "terres lointaines.", ROAD),
    Room((0, 1, 0), "Rue des Lanternes",
         "Des lanternes de papier colorées se balancent au-dessus de la rue. "
         "Une odeur de pain chaud s'échappe d'une fenêtre.", ROAD),
    Room((0, 2, 0), "Porte nord",
         "Les remparts de la ville s'ouvrent ici sur la campagne, "
         "sous une herse aux gonds massifs.", STONE,
         ambience=["Une porte grince."]),
    Room((0, 3, 0), "Lande venteuse",
         "Une lande d'herbes rases s'étend à perte de vue sous un ciel pâle.", GRASS,
         ambience=["Vous entendez le vent siffler."]),
    Room((1, 0, 0), "Marché aux épices",
         "Des étals débordent de poivres, de safran et de fioles aux couleurs vives. "
         "Un marchand vous salue d'un signe de tête.", SAND, MARK_SHOP),
    Room((2, 0, 0), "Quai est",
         "Le quai de bois domine l'eau sombre du port. Des barques y sont amarrées.", WATER),
    Room((-1, 0, 0), "Taverne du Gobelet d'Étain",
         "Une salle basse et chaude, pleine de rires. La porte de la cuisine "
         "claque sans cesse.", WOOD, MARK_INN),
    Room((0, -1, 0), "Rue des Forges",
         "Le martèlement des enclumes résonne entre les façades noircies de suie.", ROAD),
    Room((0, -2, 0), "Port d'Orlune",
         "Les mâts des navires marchands se dressent comme une forêt. "
         "Des mouettes tournoient au-dessus des filets.", DEEP_WATER),
    Room((0, 0, 1), "Tour de guet",
         "Du sommet de la tour, la ville entière s'étale sous vos yeux. "
         "Au loin, le &CLR[#ffd27f]Tonnerre&ECL roule sur la mer.", STONE),
    Room((0, 0, -1), "Catacombes",
         "Un couloir humide s'enfonce sous la place. Des os sont rangés "
         "avec soin dans des niches.", CRYPT),
]

# Buildings and trees drawn as raised blocks around the streets.
SCENERY = [
    ((1, 1, 0), SAND), ((-1, 1, 0), WOOD), ((1, -1, 0), STONE), ((-1, -1, 0), STONE),
    ((1, 2, 0), STONE), ((-1, 2, 0), STONE), ((1, 3, 0), FOREST), ((-1, 3, 0), FOREST),
    ((-1, -2, 0), WOOD), ((1, -2, 0), WOOD), ((2, -1, 0), WATER), ((2, 1, 0), SAND),
]

START = (0, 0, 0)
MAP_RADIUS = 3


class Town:
    def __init__(self):
        self.rooms = {room.pos: room for room in ROOMS}
        self.scenery = dict(SCENERY)

    def room(self, pos):
        return self.rooms[pos]

    def exits(self, pos):
        x, y, z = pos
        return [d for d in ORDER
                if (x + DIRECTIONS[d][0], y + DIRECTIONS[d][1], z + DIRECTIONS[d][2]) in self.rooms]

    def neighbour(self, pos, direction):
        dx, dy, dz = DIRECTIONS[direction]
        target = (pos[0] + dx, pos[1] + dy, pos[2] + dz)
        return target if target in self.rooms else None

    def describe(self, pos, others=()):
        room = self.rooms[pos]
        lines = [title(room.name), room.description]
        exits = self.exits(pos)
        lines.append("&CLR[#9fd8ff]Sorties :&ECL " + (", ".join(exits) if exits else "aucune") + ".")
        if others:
            lines.append("Ici : " + ", ".join(sorted(others)) + ".")
        return "\n".join(lines)

    def map_rooms(self, pos, others=()):
        """Cells around pos as [x, y, z, terrain, marker, solid]."""
        px, py, pz = pos
        near = lambda c: (abs(c[0] - px) <= MAP_RADIUS and abs(c[1] - py) <= MAP_RADIUS
                          and abs(c[2] - pz) <= 1)
        occupied = set(others)
        cells = []
        for cpos, room in self.rooms.items():
            if not near(cpos):
                continue
            marker = room.marker
            if cpos == pos:
                marker = MARK_SELF
            elif cpos in occupied:
                marker = MARK_OTHER
            cells.append([*cpos, room.terrain, marker, 0])
        for cpos, terrain in self.scenery.items():
            if near(cpos):
                cells.append([*cpos, terrain, 0, 1])
        return cells


SEASONS = ["Printemps", "Été", "Automne", "Hiver"]
WEATHERS = ["Ensoleillé", "Nuageux", "Pluvieux", "Orageux", "Brumeux"]
STORM = 3


class WorldClock:
    """Game time: each tick moves the clock on by ten minutes."""

    MINUTES_PER_TICK = 10
    TICKS_PER_WEATHER = 12

    def __init__(self, minutes=8 * 60, day=0, ticks=0):
        self.minutes = minutes
        self.day = day
        self.ticks = ticks

    def advance(self):
        """Returns True when the weather has just turned stormy."""
        before = self.weather_index()
        self.ticks += 1
        self.minutes += self.MINUTES_PER_TICK
        if self.minutes >= 24 * 60:
            self.minutes -= 24 * 60
            self.day += 1
        after = self.weather_index()
        return after != before and after == STORM

    def weather_index(self):
        return (self.ticks // self.TICKS_PER_WEATHER) % len(WEATHERS)

    def time_text(self):
        return f"{self.minutes // 60:02d}h{self.minutes % 60:02d}"

    def season(self):
        return SEASONS[(self.day // 7) % len(SEASONS)]

    def weather(self):
        return WEATHERS[self.weather_index()]

    def cycle(self):
        hour = self.minutes // 60
        if 5 <= hour < 7:
            return "dawn"
        if 7 <= hour < 19:
            return "day"
        if 19 <= hour < 21:
            return "dusk"
        return "night"
