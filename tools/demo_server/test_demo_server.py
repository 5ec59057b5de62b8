"""Tests of the demo world through a real server process and the websockets
client. Run: /usr/bin/python3 tools/demo_server/test_demo_server.py"""

import asyncio
import json
import os
import re
import signal
import ssl
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
if TOOLS not in sys.path:
    sys.path.insert(0, TOOLS)

import websockets  # noqa: E402

from demo_server.wire import decode_batch, encode_batch  # noqa: E402

LAUNCHER = os.path.join(TOOLS, "demo-server")
HELLO = '&REQ{"op":"hello","client_version":"0.16.2","compression":["zstd"],' \
        '"features":["speech_interrupt","windows_client","sounds"]}'
ANIMATION_TYPES = [
    "none", "converge", "typewriter", "fade", "slide", "wave", "rainbow", "blink",
    "scroll", "bounce", "shake", "pulse", "rise", "decode", "neon", "sweep", "gather",
    "gradient", "color_cycle", "color_pulse", "color_wipe", "flicker",
]


# What the client accepts in each command: key -> (required, check).
def _uint(bits):
    return lambda v: type(v) is int and 0 <= v < (1 << bits)


def _int32(v):
    return type(v) is int and -(1 << 31) <= v < (1 << 31)


def _str(v):
    return type(v) is str


def _bool(v):
    return type(v) is bool


def _number(v):
    return type(v) in (int, float)


def _list(check):
    return lambda v: type(v) is list and all(check(x) for x in v)


def _one_of(*names):
    return lambda v: v in names


def _record(schema):
    def check(v):
        if type(v) is not dict:
            return False
        for key, (required, ok) in schema.items():
            if key not in v:
                if required:
                    return False
            elif not ok(v[key]):
                return False
        return True
    return check


def _req(check):
    return (True, check)


def _opt(check):
    return (False, check)


_ENTRIES = {"entries": _req(_list(_str))}
CMD_SCHEMAS = {
    "prompt": {"lines": _req(_list(_str))},
    "mask": {"on": _req(_bool)},
    "who": _ENTRIES, "group": _ENTRIES, "bless": _ENTRIES, "curs": _ENTRIES, "inter": _ENTRIES,
    "exped": {"name": _req(_str), "countdown": _req(_str)},
    "theme": {
        "font_size": _opt(_number), "background_color": _opt(_str), "foreground_color": _opt(_str),
        "screen_reader": _req(_bool), "speech_away": _opt(_str), "builtin_voice": _opt(_bool),
        "voice_rate": _opt(_uint(16)), "voice_name": _opt(_str), "sounds": _opt(_bool),
        "sound_events": _opt(lambda v: type(v) is dict and all(map(_str, v.values()))),
        "sound_triggers": _opt(_list(_record({
            "pattern": _req(_str), "kind": _opt(_one_of("joker", "regex")), "sound": _req(_str)}))),
    },
    "book": {"title": _req(_str), "version": _req(_str),
             "chapters": _req(_list(_record({"title": _req(_str), "content": _req(_str)})))},
    "map": {"rooms": _req(_list(lambda r: type(r) is list and len(r) == 6
                                and all(map(_int32, r[:3])) and all(map(_uint(8), r[3:]))))},
    "anim": {
        "id": _req(_str), "header": _opt(_str), "lines": _req(_list(_str)),
        "animation": _req(_one_of(*[
            "none", "converge", "typewriter", "fade", "slide", "wave", "rainbow", "blink",
            "scroll", "bounce", "shake", "pulse", "rise", "decode", "neon", "sweep", "gather",
            "gradient", "color_cycle", "color_pulse", "color_wipe", "flicker"])),
        "duration_ms": _req(_uint(32)), "cycles": _req(_uint(32)),
        "zone": _req(_record({"width": _req(_uint(32)), "border": _req(_bool),
                              "border_color": _opt(_str), "title": _opt(_str),
                              "align": _req(_one_of("left", "center", "right"))})),
        "params": _req(_record({"split": _req(_one_of("halves", "alternate")),
                                "easing": _req(_one_of("linear", "ease_out", "ease_in_out")),
                                "stagger_ms": _req(_uint(32)), "color_from": _opt(_str),
                                "color_to": _opt(_str), "colors": _opt(_list(_str)),
                                "fade_in": _req(_bool)})),
    },
    "world": {"players": _req(_uint(32)), "time": _req(_str), "season": _req(_str),
              "weather": _req(_str), "cycle": _opt(_str), "server_version": _opt(_str)},
    "news": {"articles": _req(_list(_record({
                 "date": _opt(_str), "title": _opt(_str), "body": _opt(_str),
                 "server_version": _opt(_str), "client_version": _opt(_str)}))),
             "offset": _req(_uint(64)), "total": _req(_uint(64))},
    "alarm": {"title": _req(_str), "message": _req(_str)},
    "alarm_off": {},
    "title": {"text": _req(_str)},
    "refused": {"notice": _req(_str)},
    "completions": {"line": _req(_str), "start": _req(_uint(64)), "candidates": _req(_list(_str))},
    "sound": {"event": _req(_str)},
    "play": {"sound": _req(_str)},
}


def assert_readable_command(message):
    body = json.loads(message[4:])
    schema = CMD_SCHEMAS.get(body.get("op"))
    if schema is None or not _record(schema)(body):
        raise AssertionError(f"command the client would reject: {message[:300]}")


class ServerProcess:
    def __init__(self, *args):
        self.dir = tempfile.TemporaryDirectory()
        self.received = os.path.join(self.dir.name, "received.jsonl")
        self.stderr_path = os.path.join(self.dir.name, "stderr.txt")
        self.stderr = open(self.stderr_path, "w")
        self.proc = subprocess.Popen(
            [sys.executable, LAUNCHER, "--log-received", self.received, *args],
            stdout=subprocess.PIPE, stderr=self.stderr, text=True)
        line = self.proc.stdout.readline()
        if not line.startswith("ready "):
            self.stop()
            raise RuntimeError(f"server did not start: {line!r}")
        self.url = line.split()[1]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        code = self.proc.wait(timeout=10)
        self.proc.stdout.close()
        self.stderr.close()
        return code

    def cleanup(self):
        if self.proc.poll() is None:
            self.stop()
        self.dir.cleanup()

    def received_frames(self):
        with open(self.received, encoding="utf-8") as f:
            return [json.loads(line) for line in f]

    def stderr_text(self):
        with open(self.stderr_path, encoding="utf-8") as f:
            return f.read()


class Client:
    """Collects every game message, unpacking compressed batches; every
    command that passes through is checked against what the client reads."""

    def __init__(self, ws):
        self.ws = ws
        self.binary_frames = 0

    async def send(self, text):
        await self.ws.send(text)

    async def request(self, **req):
        await self.ws.send("&REQ" + json.dumps(req, ensure_ascii=False))

    async def until(self, predicate, timeout=3.0):
        """Messages up to and including the first that satisfies predicate."""
        seen = []
        async with asyncio.timeout(timeout):
            while True:
                frame = await self.ws.recv()
                if isinstance(frame, bytes):
                    self.binary_frames += 1
                    messages = decode_batch(frame)
                else:
                    messages = [frame]
                for m in messages:
                    if m.startswith("&CMD"):
                        assert_readable_command(m)
                    seen.append(m)
                    if predicate(m):
                        return seen

    async def cmd(self, op, timeout=3.0):
        """The next command with this op, skipping everything else."""
        seen = await self.until(lambda m: command(m, op) is not None, timeout)
        return command(seen[-1], op)

    async def quiet(self, seconds):
        """Messages that arrive within seconds (batches unpacked)."""
        seen = []
        try:
            await self.until(lambda m: seen.append(m) and False, seconds)
        except TimeoutError:
            pass
        return seen


def command(message, op):
    if message.startswith("&CMD"):
        body = json.loads(message[4:])
        if body.get("op") == op:
            return body
    return None


async def log_in(client, name="Alice", password="motdepasse"):
    await client.send(HELLO)
    await client.until(lambda m: "Quel est votre nom" in m)
    await client.send(name)
    await client.cmd("mask")
    await client.send(password)
    await client.until(lambda m: m.startswith("&CLR[#e8c170]Place des Portails"))


class DemoWorldTest(unittest.IsolatedAsyncioTestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = ServerProcess("--tick", "0.2")

    @classmethod
    def tearDownClass(cls):
        cls.server.cleanup()

    async def connect(self):
        # Unbounded queue: a test that does not read everything still closes at once.
        ws = await websockets.connect(self.server.url, max_queue=None)
        self.addAsyncCleanup(ws.close)
        return Client(ws)

    async def test_greeting_brings_world_news_theme_and_login(self):
        client = await self.connect()
        await client.send(HELLO)
        seen = await client.until(lambda m: "Quel est votre nom" in m)
        cmds = {json.loads(m[4:])["op"]: json.loads(m[4:]) for m in seen if m.startswith("&CMD")}

        world = cmds["world"]
        self.assertIsInstance(world["players"], int)
        self.assertRegex(world["time"], r"^\d\dh\d\d$")
        for key in ("season", "weather", "server_version"):
            self.assertTrue(world[key], key)
        self.assertIn(world["cycle"], ("dawn", "day", "dusk", "night"))

        news = cmds["news"]
        self.assertEqual((news["offset"], len(news["articles"])), (0, 10))
        self.assertGreaterEqual(news["total"], 25)

        theme = cmds["theme"]
        self.assertEqual((theme["font_size"], theme["screen_reader"], theme["sounds"]), (15, False, True))
        self.assertEqual(theme["sound_events"]["combat"], "epee1 epee2 epee3")
        self.assertIn({"pattern": "Vous entendez *", "kind": "joker", "sound": "vent"},
                      theme["sound_triggers"])
        # The login is centred: no prompt until the player is in.
        self.assertEqual(cmds["prompt"]["lines"], [])

        # The game clock moves on by itself.
        later = await client.cmd("world")
        self.assertNotEqual(later["time"], world["time"])

    async def test_login_masks_the_password_then_enters_the_game(self):
        client = await self.connect()
        await client.send(HELLO)
        await client.until(lambda m: "Quel est votre nom" in m)
        await client.send("x")
        await client.until(lambda m: "Ce nom ne convient pas" in m)
        await client.send("Mireille")
        self.assertEqual(await client.cmd("mask"), {"op": "mask", "on": True})
        await client.send("Secret-Tres-Long-42")
        self.assertEqual(await client.cmd("mask"), {"op": "mask", "on": False})
        seen = await client.until(lambda m: command(m, "inter") is not None)
        ops = {json.loads(m[4:])["op"] for m in seen if m.startswith("&CMD")}
        self.assertTrue({"sound", "group", "exped", "bless", "curs", "inter"} <= ops, ops)
        prompt = await client.cmd("prompt")
        self.assertTrue("".join(prompt["lines"]).strip())
        who = await client.cmd("who")
        self.assertTrue(any(e.startswith("Mireille") for e in who["entries"]))

        # What the log and stderr show of that session.
        await client.send("regarder")
        await client.until(lambda m: "Sorties" in m)
        texts = [r.get("text", "") for r in self.server.received_frames()]
        self.assertIn("Mireille", texts)
        self.assertIn("***", texts)
        self.assertIn("regarder", texts)
        self.assertFalse(any("Secret-Tres-Long-42" in t for t in texts))
        self.assertNotIn("Secret-Tres-Long-42", self.server.stderr_text())

    async def test_news_pages(self):
        client = await self.connect()
        await client.send(HELLO)
        first = await client.cmd("news")
        total = first["total"]
        every = []
        while len(every) < total:
            await client.request(op="news", offset=len(every))
            every += (await client.cmd("news"))["articles"]
        self.assertEqual(every[:10], first["articles"])
        cases = [  # offset asked -> offset given, article count
            (10, 10, 10),
            (5, 5, 10),
            (total - 3, total - 3, 3),
            (total + 50, total - 10, 10),
        ]
        for asked, offset, count in cases:
            with self.subTest(asked=asked):
                await client.request(op="news", offset=asked)
                page = await client.cmd("news")
                self.assertEqual((page["offset"], page["total"]), (offset, total))
                self.assertEqual(page["articles"], every[offset:offset + count])
        dates = [a["date"] for a in every]
        self.assertTrue(all(re.fullmatch(r"\d{4}-\d\d-\d\d", d) for d in dates))
        self.assertEqual(dates, sorted(dates, reverse=True))
        self.assertTrue(any("server_version" in a for a in every))
        self.assertTrue(any("client_version" in a for a in every))

    async def test_completions(self):
        client = await self.connect()
        await log_in(client, "Bertrand")
        cases = [
            ("att", 0, ["attaquer", "attendre", "atteler"]),
            ("regarder", 0, ["regarder"]),
            ("ecou", 0, ["écouter"]),
            ("anim color_", 5, ["color_cycle", "color_pulse", "color_wipe"]),
            ("  son co", 6, ["connexion", "combat"]),
            ("aide c", 5, ["cgu", "confidentialite"]),
            ("zzz", 0, []),
            ("", 0, []),
            ("dire bon", 5, []),
        ]
        for line, start, candidates in cases:
            with self.subTest(line=line):
                await client.request(op="complete", line=line)
                answer = await client.cmd("completions")
                self.assertEqual(answer, {"op": "completions", "line": line,
                                          "start": start, "candidates": candidates})

    async def test_map_follows_the_player(self):
        client = await self.connect()
        await log_in(client, "Corentin")
        route = [  # command -> the player's cell afterwards
            ("nord", (0, 1, 0)), ("n", (0, 2, 0)), ("s", (0, 1, 0)), ("sud", (0, 0, 0)),
            ("haut", (0, 0, 1)), ("bas", (0, 0, 0)), ("o", (-1, 0, 0)), ("est", (0, 0, 0)),
            ("e", (1, 0, 0)), ("ouest", (0, 0, 0)), ("bas", (0, 0, -1)), ("haut", (0, 0, 0)),
        ]
        for move, cell in route:
            with self.subTest(move=move):
                await client.send(move)
                rooms = (await client.cmd("map"))["rooms"]
                self.assertTrue(all(len(r) == 6 for r in rooms))
                players = [tuple(r[:3]) for r in rooms if r[4] == 1]
                self.assertEqual(players, [cell])
        await client.send("ouest")
        await client.send("ouest")
        seen = await client.until(lambda m: "pas aller par là" in m)
        self.assertEqual(sum(command(m, "map") is not None for m in seen), 1)

    async def test_rooms_speak_to_the_sound_triggers(self):
        client = await self.connect()
        await log_in(client, "Delphine")
        await client.send("nord")
        self.assertEqual(await client.cmd("sound"), {"op": "sound", "event": "deplacement"})
        await client.send("nord")
        await client.until(lambda m: m == "Une porte grince.")
        await client.send("nord")
        await client.until(lambda m: m == "Vous entendez le vent siffler.")
        for verb, event in (("attaquer", "combat"), ("fouiller", "butin")):
            await client.send(verb)
            self.assertEqual((await client.cmd("sound"))["event"], event)

    async def test_burst_arrives_in_compressed_batches(self):
        client = await self.connect()
        await log_in(client, "Eloi")
        before = client.binary_frames
        await client.send("rafale")
        seen = await client.until(lambda m: m.startswith("Rafale 200/200"))
        burst = [m for m in seen if m.startswith("Rafale ")]
        self.assertEqual(burst, [f"Rafale {i:03d}/200 : une nuée de chauves-souris traverse la place."
                                 for i in range(1, 201)])
        self.assertGreater(client.binary_frames - before, 1)

    async def test_client_without_zstd_gets_plain_text_frames(self):
        client = await self.connect()
        await client.send(HELLO.replace('["zstd"]', "[]"))
        await client.until(lambda m: "Quel est votre nom" in m)
        await client.request(op="recover", token="jeton")
        await client.until(lambda m: m.startswith("&CLR[#e8c170]Place des Portails"))
        await client.send("rafale")
        seen = await client.until(lambda m: m.startswith("Rafale 200/200"))
        self.assertEqual(sum(m.startswith("Rafale ") for m in seen), 200)
        self.assertEqual(client.binary_frames, 0)

    async def test_many_players_at_once(self):
        clients = [await self.connect() for _ in range(20)]
        names = [f"Foule{chr(ord('a') + i)}" for i in range(20)]
        await asyncio.gather(*(log_in(c, n) for c, n in zip(clients, names)))
        listed = lambda m: set(names) <= {e.split(" ")[0] for e in (command(m, "who") or {}).get("entries", [])}
        for client in clients:
            await client.until(listed)

    async def test_one_animation_command_per_type(self):
        client = await self.connect()
        await log_in(client, "Fanny")
        for kind in ANIMATION_TYPES:
            with self.subTest(kind=kind):
                await client.send(f"anim {kind}")
                spec = await client.cmd("anim")
                self.assertEqual(spec["animation"], kind)
                self.assertIsInstance(spec["id"], str)
                self.assertTrue(spec["lines"])
                self.assertIsInstance(spec["duration_ms"], int)
                self.assertIsInstance(spec["cycles"], int)
                zone, params = spec["zone"], spec["params"]
                self.assertIsInstance(zone["width"], int)
                self.assertIsInstance(zone["border"], bool)
                self.assertIn(zone["align"], ("left", "center", "right"))
                self.assertIn(params["split"], ("halves", "alternate"))
                self.assertIn(params["easing"], ("linear", "ease_out", "ease_in_out"))
                self.assertIsInstance(params["stagger_ms"], int)
                self.assertIsInstance(params["fade_in"], bool)

    async def test_animation_frame_and_loop_options(self):
        client = await self.connect()
        await log_in(client, "Hector")
        cases = [("anim wave cadre", True, 1), ("anim converge libre", False, 1), ("anim fade boucle", True, 0)]
        for line, border, cycles in cases:
            with self.subTest(line=line):
                await client.send(line)
                spec = await client.cmd("anim")
                self.assertEqual(spec["zone"]["border"], border)
                self.assertEqual(spec["cycles"], cycles)
                self.assertEqual("title" in spec["zone"], border)
        await client.send("anim wave carré")
        await client.until(lambda m: m.startswith("Types d'animation"))

    async def test_lists_command_fills_and_empties_the_status_lists(self):
        client = await self.connect()
        await log_in(client, "Irène")

        async def lists_after(line):
            seen = await client.until(lambda m: m == "Les listes de l'état changent.")
            return {op: fields for m in seen for op in ("group", "exped", "bless", "curs", "inter")
                    if (fields := command(m, op)) is not None}

        await client.send("listes vides")
        sent = await lists_after("listes vides")
        self.assertEqual(sent["exped"]["name"], "")
        for op in ("group", "bless", "curs", "inter"):
            self.assertEqual(sent[op]["entries"], [])
        await client.send("listes longues")
        self.assertEqual(len((await lists_after("listes longues"))["bless"]["entries"]), 20)
        await client.send("listes expedition")
        exped = (await lists_after("listes expedition"))["exped"]
        self.assertEqual((exped["name"], exped["countdown"]), ("Expédition des Cimes", "départ dans 1 min 30 s"))
        await client.send("listes pleines")
        self.assertIn("Irène", (await lists_after("listes pleines"))["group"]["entries"][0])
        await client.send("listes n'importe")
        await client.until(lambda m: m.startswith("Listes : "))

    async def test_commands_answer_with_their_messages(self):
        client = await self.connect()
        await log_in(client, "Gaspard")
        cases = [  # command -> predicate on the answer
            ("livre", lambda m: len((command(m, "book") or {}).get("chapters", [])) == 3),
            ("alarme", lambda m: command(m, "alarm") is not None),
            ("alarme off", lambda m: command(m, "alarm_off") is not None),
            ("son orage", lambda m: (command(m, "sound") or {}).get("event") == "orage"),
            ("jouer cloche", lambda m: (command(m, "play") or {}).get("sound") == "cloche"),
            ("titre Salut", lambda m: (command(m, "title") or {}).get("text") == "Salut"),
            ("urgence", lambda m: m.startswith("&INT")),
            ("help cgu", lambda m: "Conditions générales" in m),
            ("help confidentialite", lambda m: "Confidentialité" in m),
            ("dire &CLR[#f00]bonjour&ECL", lambda m: m == "Vous dites : « bonjour »"),
            ("danser", lambda m: m.startswith("Commande inconnue : « danser »")),
        ]
        for line, answered in cases:
            with self.subTest(line=line):
                await client.send(line)
                await client.until(answered)
        await client.request(op="keyboard_help")
        help_text = (await client.until(lambda m: "F6" in m))[-1]
        for key in ("Alt+", "F1", "F7", "Tab", "Ctrl", "/unlog"):
            self.assertIn(key, help_text)

    async def test_banner_commands_facts_day_phases_alarms_and_themes(self):
        client = await self.connect()
        await log_in(client, "Berthe")
        async def world_after(line, answered):
            # Logins and the clock send facts of their own meanwhile.
            await client.send(line)
            seen = await client.until(lambda m: answered(command(m, "world") or {}))
            return command(seen[-1], "world")

        empty = await world_after("monde vide", lambda w: w.get("server_version") == "")
        self.assertEqual((empty["time"], empty["weather"], empty["cycle"]), ("", "", ""))
        full = await world_after("monde", lambda w: w.get("server_version"))
        self.assertTrue(full["time"] and full["weather"] and full["season"])

        for phase, cycle, time in [("aube", "dawn", "06h00"), ("jour", "day", "12h00"),
                                   ("crépuscule", "dusk", "20h00"), ("nuit", "night", "23h00")]:
            with self.subTest(phase=phase):
                world = await world_after(f"phase {phase}", lambda w: w.get("time") == time)
                self.assertEqual(world["cycle"], cycle)

        await client.send("alarme 3")
        seen = await client.until(lambda m: (command(m, "alarm") or {}).get("title") == "Marée haute")
        titles = [command(m, "alarm")["title"] for m in seen if command(m, "alarm")]
        self.assertEqual(titles, ["Alerte au beffroi", "Incendie au port", "Marée haute"])
        await client.send("alarme 9")
        await client.until(lambda m: m.startswith("Combien d'alarmes"))

        await client.send("theme clair")
        light = await client.cmd("theme")
        self.assertEqual(light["background_color"], "#f4f1ea")
        await client.send("theme sombre")
        self.assertEqual((await client.cmd("theme"))["background_color"], "#1a1a1a")

    async def test_players_see_each_other(self):
        alice, bruno = await self.connect(), await self.connect()
        await log_in(alice, "Hortense")
        await log_in(bruno, "Ignace")
        await alice.until(lambda m: m == "Ignace surgit d'un portail.")
        await bruno.send("dire salut")
        await alice.until(lambda m: m == "Ignace dit : « salut »")
        await bruno.send("nord")
        await alice.until(lambda m: m == "Ignace part vers le nord.")

    async def test_bad_input_is_ignored(self):
        client = await self.connect()
        await client.send(HELLO)
        await client.until(lambda m: "Quel est votre nom" in m)
        for junk in ["&REQ", "&REQ{", "&REQ[]", '&REQ{"op":"news","offset":-1}',
                     '&REQ{"op":"news","offset":true}', '&REQ{"op":"voler"}',
                     '&REQ{"op":"complete","line":7}', "&REQ" + "[" * 100000]:
            await client.send(junk)
        await client.ws.send(b"\x00\x01binaire")
        await client.request(op="news", offset=20)
        self.assertEqual((await client.cmd("news"))["offset"], 20)
        self.assertIn("requête ignorée", self.server.stderr_text())

    async def test_refuse_sends_refused_then_closes(self):
        client = await self.connect()
        await log_in(client, "Jules")
        await client.send("refuse")
        refused = await client.cmd("refused")
        self.assertTrue(refused["notice"])
        with self.assertRaises(websockets.ConnectionClosed):
            await client.quiet(3)


class QuietServerTest(unittest.IsolatedAsyncioTestCase):
    async def test_no_greeting_only_answers(self):
        server = await asyncio.to_thread(ServerProcess, "--no-greeting", "--tick", "0.1")
        self.addCleanup(server.cleanup)
        async with websockets.connect(server.url) as ws:
            client = Client(ws)
            await client.send(HELLO)
            self.assertEqual(await client.quiet(0.5), [])
            await client.send("regarder")
            await client.until(lambda m: "Place des Portails" in m)
            await client.request(op="complete", line="liv")
            self.assertEqual((await client.cmd("completions"))["candidates"], ["livre"])
        self.assertIn("regarder", [r.get("text") for r in server.received_frames()])


class LightThemeServerTest(unittest.IsolatedAsyncioTestCase):
    async def test_light_theme_from_the_first_greeting(self):
        server = await asyncio.to_thread(ServerProcess, "--theme", "clair")
        self.addCleanup(server.cleanup)
        async with websockets.connect(server.url) as ws:
            client = Client(ws)
            await client.send(HELLO)
            theme = await client.cmd("theme")
            self.assertEqual((theme["background_color"], theme["foreground_color"]), ("#f4f1ea", "#202020"))


class ProcessTest(unittest.IsolatedAsyncioTestCase):
    async def test_tls_with_generated_certificate_then_sigterm(self):
        with tempfile.TemporaryDirectory() as folder:
            out = (await asyncio.to_thread(
                subprocess.run, [sys.executable, LAUNCHER, "--generate-cert", folder],
                capture_output=True, text=True, check=True)).stdout
            paths = dict(line.split(" ", 1) for line in out.splitlines())
            self.assertEqual(set(paths), {"ca", "cert", "key"})
            self.assertEqual(os.stat(paths["key"]).st_mode & 0o077, 0)
            server = await asyncio.to_thread(
                ServerProcess, "--tls-cert", paths["cert"], "--tls-key", paths["key"],
                "--ready-file", os.path.join(folder, "ready"))
            try:
                self.assertRegex(server.url, r"^wss://127\.0\.0\.1:\d+/ws$")
                with open(os.path.join(folder, "ready")) as f:
                    self.assertEqual(f.read().strip(), server.url)
                trust = ssl.create_default_context(cafile=paths["ca"])
                async with websockets.connect(server.url, ssl=trust) as ws:
                    client = Client(ws)
                    await client.send(HELLO)
                    await client.cmd("theme")
                    # Stopped with a client still connected, which must hear the close.
                    self.assertEqual(await asyncio.to_thread(server.stop), 0)
                    with self.assertRaises(websockets.ConnectionClosed):
                        await client.quiet(1)
                    self.assertEqual(ws.close_code, 1001)
            finally:
                server.cleanup()


if __name__ == "__main__":
    unittest.main()
