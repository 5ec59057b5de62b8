"""The real client under Xvfb against a scripted, hostile loopback server.

One client runs through a table of cases. Each case is played on one
connection (the hostile part); the next connection then checks it: the
client must still be alive, must have reconnected on its own, and a line
typed with X input must reach the server within 2 seconds. Cases that keep
the connection open are also typed into while the hostile part runs. The
client's resident memory must stay under the bound below at every sample,
and it must rest while it waits to reconnect. Each connection records who
closed it and with which code: a client that rejects a faulty frame closes
the connection itself.

The server speaks WebSocket by hand, so it can also break the protocol.
Prints one line per case (time, peak memory, typing delays, the client's
CPU while it waited to reconnect) and fails on the first fault. By hand:

    xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 tests/gui/fault_suite.py \\
        --client build/dev/orlune --demo tools/demo-server --out /tmp [--only "zstd bomb"]
"""
import asyncio
import base64
import hashlib
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

import zstandard

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from gui_session import Client, client_env, close_window, cpu_seconds, screenshot, wait_for, window_test_args, xdotool  # noqa: E402

GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
RSS_LIMIT_MB = 1536  # the client's resident memory, at every sample, in the cases below with no stated size
# What a user accepts: the client's own size (its resident memory in the
# game before the case, and room for its allocator's and toolkit's caches
# to grow) and
# at most three times the largest message a case makes it hold. Cases not
# listed are held to RSS_LIMIT_MB alone.
BASE_GROWTH_MB = 16
LARGEST_MESSAGE_MB = {
    "garbage frames": 1, "invalid UTF-8": 1, "100k-deep JSON": 1, "no answer to the upgrade": 1,
    "65 MiB frame": 64,  # refused at the read limit, 64 MiB
    "accepts and closes": 1,
    "zstd bomb": 16,  # read up to the batch's output cap
    "1M empty records": 4,  # the batch, decompressed
    "fast flood": 64,  # what may wait between the network and the window
    "close mid-frame": 1, "20,000 alarms": 1,
    "60 MiB frame": 60,  # cut to the text bound as it arrives
    "100 texts of 8 MiB": 64,  # what may wait between the network and the window, eight of them
    "two status lists of 1,000,000 entries": 15,  # the larger of the two (14.2 MiB)
    "map of 900,000 rooms": 16,  # 15.2 MiB
    # "theme numbers" is not listed: the largest theme font's glyphs, not a
    # message, set what it takes.
}
# Cases the client does not meet yet, held to RSS_LIMIT_MB meanwhile: none.
WAITS_FOR_BOUNDED_FRAMES = set()
TYPED_WITHIN = 2.0   # seconds from the Enter key to the server
CASE_LIMIT = 30.0    # seconds for one case, from its connection to the check after it
OFFLINE_CPU = 0.5    # share of one core the client may take between two connections
# Measured over the last second of a wait of at least this long: a shorter
# wait, or its start, holds the tail of the case's own work (a huge text
# still being cut, a batch still being decoded: 99 % of 0.2 s, 65 % of
# 2.1 s), not the cost of waiting; the retry delay is 2 s.
OFFLINE_MEASURED_FROM = 2.0  # seconds
# Who ends a game case's connection: a faulty frame is the client's to
# refuse, with its close code; a frame cut short leaves it waiting, and the
# harness ends it.
# Under the sanitizers (ORLUNE_FAULT_CASES=cheap): the cases that cost
# little, for what the sanitizers see of the client's handling; memory there
# is the sanitizers' more than the client's, so it is not bounded.
CHEAP_CASES = {"garbage frames", "invalid UTF-8", "100k-deep JSON", "no answer to the upgrade",
               "accepts and closes", "close mid-frame", "theme numbers"}
CHEAP = os.environ.get("ORLUNE_FAULT_CASES") == "cheap"
CLOSED_BY = {
    "garbage frames": ("client", 1002),
    "invalid UTF-8": ("client", 1007),
    "65 MiB frame": ("client", 1009),
    "close mid-frame": ("harness", 1000),
}


def frame(opcode, payload, fin=True):
    head = bytes([(0x80 if fin else 0) | opcode])
    n = len(payload)
    if n < 126:
        head += bytes([n])
    elif n < 65536:
        head += bytes([126]) + struct.pack(">H", n)
    else:
        head += bytes([127]) + struct.pack(">Q", n)
    return head + payload


def text(s):
    return frame(1, s.encode() if isinstance(s, str) else s)


def cmd(obj):
    return text("&CMD" + json.dumps(obj))


def batch(messages):
    raw = b"".join(struct.pack("<I", len(m)) + m for m in messages)
    return frame(2, zstandard.ZstdCompressor().compress(raw))


def theme(size):
    return text('&CMD{"op":"theme","screen_reader":false,"font_size":%s}' % size)


async def until(event, timeout):
    """Waits for a threading.Event without holding the loop."""
    end = time.monotonic() + timeout
    while not event.is_set():
        if time.monotonic() > end:
            raise asyncio.TimeoutError()
        await asyncio.sleep(0.02)


class Link:
    """The harness's hold on one connection."""

    def __init__(self, behaviour):
        self.behaviour = behaviour
        self.opened = threading.Event()     # upgraded, and the client said hello
        self.go = threading.Event()         # the hostile part may start
        self.body_done = threading.Event()  # the hostile part has been sent
        self.done = threading.Event()       # the harness is finished with it
        self.conn = None


class Conn:
    def __init__(self, reader, writer, server):
        self.reader, self.writer, self.server = reader, writer, server
        self.hello = asyncio.Event()
        # Who closed first, its close code (None: no close frame) and reason.
        self.closed = None

    async def send(self, data):
        self.writer.write(data)
        await self.writer.drain()

    async def close(self, code=1000):
        if self.closed is None:
            self.closed = ("harness", code, "")
        await self.send(frame(8, struct.pack(">H", code)))

    async def read_frames(self):
        try:
            while True:
                b0, b1 = await self.reader.readexactly(2)
                n = b1 & 0x7F
                if n == 126:
                    n = struct.unpack(">H", await self.reader.readexactly(2))[0]
                elif n == 127:
                    n = struct.unpack(">Q", await self.reader.readexactly(8))[0]
                mask = await self.reader.readexactly(4) if b1 & 0x80 else b"\0\0\0\0"
                data = bytes(c ^ mask[i % 4] for i, c in enumerate(await self.reader.readexactly(n)))
                opcode = b0 & 0x0F
                if opcode == 8:
                    if self.closed is None:
                        code = struct.unpack(">H", data[:2])[0] if len(data) >= 2 else None
                        self.closed = ("client", code, data[2:].decode("utf-8", "replace"))
                    break
                if opcode == 1:
                    message = data.decode("utf-8", "replace")
                    if message.startswith("&REQ") and '"op":"hello"' in message:
                        self.hello.set()
                    self.server.received(message)
        except (asyncio.IncompleteReadError, ConnectionError):
            if self.closed is None:
                self.closed = ("client", None, "connexion coupée")


class Server:
    """Plays the behaviour of the link the harness set for the next connection."""

    def __init__(self):
        self.lock = threading.Lock()
        self.texts = []   # (time, text) of the client's text frames
        self.accepted = 0
        self.link = None
        self.loop = asyncio.new_event_loop()
        self.port = None
        started = threading.Event()
        threading.Thread(target=self._run, args=(started,), daemon=True).start()
        started.wait()

    def _run(self, started):
        asyncio.set_event_loop(self.loop)
        server = self.loop.run_until_complete(asyncio.start_server(self._serve, "127.0.0.1", 0))
        self.port = server.sockets[0].getsockname()[1]
        started.set()
        self.loop.run_forever()

    def expect(self, behaviour):
        """The link the next connection will play."""
        link = Link(behaviour)
        with self.lock:
            self.link = link
        return link

    def received(self, message):
        with self.lock:
            self.texts.append((time.monotonic(), message))

    def text_time(self, wanted):
        with self.lock:
            for t, message in self.texts:
                if message == wanted:
                    return t
        return None

    async def _serve(self, reader, writer):
        with self.lock:
            self.accepted += 1
            link = self.link
        try:
            await link.behaviour(reader, writer, self, link)
        except (ConnectionError, asyncio.IncompleteReadError, asyncio.TimeoutError):
            pass
        finally:
            writer.close()


async def upgrade(reader, writer, server):
    request = await reader.readuntil(b"\r\n\r\n")
    key = b""
    for line in request.split(b"\r\n"):
        if line.lower().startswith(b"sec-websocket-key:"):
            key = line.split(b":", 1)[1].strip()
    accept = base64.b64encode(hashlib.sha1(key + GUID).digest())
    writer.write(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 b"Sec-WebSocket-Accept: " + accept + b"\r\n\r\n")
    conn = Conn(reader, writer, server)
    asyncio.ensure_future(conn.read_frames())
    await asyncio.wait_for(conn.hello.wait(), 20)
    return conn


def playing(body, hold=8.0):
    """A connection that opens, lets the harness in (`go`), sends `body`
    for `hold` seconds at most and closes when the harness is done."""
    async def behaviour(reader, writer, server, link):
        conn = await upgrade(reader, writer, server)
        link.conn = conn
        link.opened.set()
        await until(link.go, CASE_LIMIT)
        try:
            await asyncio.wait_for(body(conn), hold)
        except asyncio.TimeoutError:
            pass
        finally:
            # Also when the client has hung up on it.
            link.body_done.set()
        await until(link.done, CASE_LIMIT)
        await conn.close(1000)
    return behaviour


async def nothing(conn):
    pass


async def breaking_after(conn, data):
    await conn.send(data)
    await asyncio.sleep(1.0)


async def flood(conn):
    payload = text("x" * 4096)
    end = time.monotonic() + 6.0
    while time.monotonic() < end:
        await conn.send(payload * 16)


async def send_all(conn, frames):
    for f in frames:
        await conn.send(f)
    await asyncio.sleep(0.5)


async def never_upgrade(reader, writer, server, link):
    # Longer than the client waits for an answer.
    await reader.readuntil(b"\r\n\r\n")
    await asyncio.sleep(10)


async def close_at_once(reader, writer, server, link):
    writer.close()


def deep_json():
    return text("&CMD" + "[" * 100000 + "]" * 100000)


def zstd_bomb():
    zeros = zstandard.ZstdCompressor(level=3).compress(b"\0" * (64 << 20))
    return frame(2, zeros)


GAME, TYPED_DURING, NO_GAME = "game", "typed during", "no game"

# (name, behaviour, kind): a GAME connection is entered and then broken; the
# client is TYPED_DURING the hostile part of one that stays open; NO_GAME
# never gets as far as the game.
CASES = [
    ("garbage frames", playing(lambda c: breaking_after(c, b"\x8f\xff" + os.urandom(4096))), GAME),
    ("invalid UTF-8", playing(lambda c: breaking_after(c, text(b"caf\xc3 \xff\xfe"))), GAME),
    ("100k-deep JSON", playing(lambda c: send_all(c, [deep_json()])), TYPED_DURING),
    ("no answer to the upgrade", never_upgrade, NO_GAME),
    ("60 MiB frame", playing(lambda c: send_all(c, [text(("mot " * (15 << 20)))])), TYPED_DURING),
    ("65 MiB frame", playing(lambda c: breaking_after(c, frame(2, b"\0" * (65 << 20)))), GAME),
    ("accepts and closes", close_at_once, NO_GAME),
    ("zstd bomb", playing(lambda c: send_all(c, [zstd_bomb()])), TYPED_DURING),
    ("1M empty records", playing(lambda c: send_all(c, [batch([b""] * 1000000)])), TYPED_DURING),
    ("fast flood", playing(flood), TYPED_DURING),
    ("close mid-frame", playing(lambda c: breaking_after(c, b"\x81\x7e\x10\x00abc")), GAME),
    # Clamped to the smallest size, kept, then to the largest.
    ("theme numbers", playing(lambda c: send_all(c, [theme(v) for v in
                                                      ("0", "-3", "1e-40", "NaN", "1e39", "3.4e38", "5000")])),
     TYPED_DURING),
    ("20,000 alarms", playing(lambda c: send_all(c, [cmd({"op": "alarm", "title": "Alarme %d" % i,
                                                           "message": "Réveil %d" % i})
                                                      for i in range(20000)])), TYPED_DURING),
]


# Large but well-formed messages: each kept in bytes and redrawn at the cost
# of what the screen shows, so typing stays quick whatever the server sent.
def rooms(count, start=0):
    side = 317
    return [[(i % side) - side // 2, (i // side) % side - side // 2, i // (side * side), 1 + i % 10, i % 9, i % 2]
            for i in range(start, start + count)]


def anim(lines, cycles=0, title=None):
    zone = {"width": 40, "border": title is not None, "align": "left"}
    if title is not None:
        zone["title"] = title
    return cmd({"op": "anim", "id": "gros", "zone": zone, "lines": lines, "animation": "wave",
                "duration_ms": 1000, "cycles": cycles,
                "params": {"split": "halves", "easing": "linear", "stagger_ms": 0, "fade_in": False}})


def world(fact):
    return cmd({"op": "world", "players": 3, "time": fact, "season": fact, "weather": fact, "cycle": fact})


async def maps_then_drop(conn):
    await conn.send(b"".join(cmd({"op": "map", "rooms": rooms(100000, k)}) for k in range(10)))
    conn.writer.transport.abort()


CASES += [
    ("map of 100,000 rooms", playing(lambda c: send_all(c, [theme("15"), cmd({"op": "map", "rooms": rooms(100000)})])),
     TYPED_DURING),
    ("animation of 100,000 lines", playing(lambda c: send_all(c, [anim(["~ ligne %d ~" % i for i in range(100000)])])),
     TYPED_DURING),
    # A book that arrives takes the keyboard once the typing pauses, so a
    # line typed a second later goes to the reader, as it should: the line is
    # typed once the next connection is up.
    ("15 MB chapter", playing(lambda c: send_all(c, [cmd({"op": "book", "title": "Livre", "version": "1",
                                                          "chapters": [{"title": "Un", "content": "mot " * (15 << 18)}]})])),
     GAME),
    ("15 MB list entry", playing(lambda c: send_all(c, [cmd({"op": "inter", "entries": ["x" * (15 << 20)]})])),
     TYPED_DURING),
    ("4 x 3 MiB world facts", playing(lambda c: send_all(c, [world("jour " * (3 << 18))])), TYPED_DURING),
    ("boxed animation, 1 MB title", playing(lambda c: send_all(c, [anim(["cadre"], 0, "T" * (1 << 20))])), TYPED_DURING),
    ("20 alarms of 10 MB", playing(lambda c: send_all(c, [cmd({"op": "alarm", "title": "Alarme",
                                                                "message": "r" * (10 << 20)})] * 20)),
     TYPED_DURING),
    ("10 maps, then the drop", playing(maps_then_drop), GAME),
    # Each cut to the journal's bound for one text, the journal to its bytes.
    ("100 texts of 8 MiB", playing(lambda c: send_all(c, [text("mot " * (2 << 20))] * 100)), TYPED_DURING),
]


def made_before_upgrade(make, hold=8.0):
    """A connection that plays the frames `make` returns, made once on a
    worker thread before the upgrade: some take seconds to make, and made on
    the server's loop they would hold the loop that times the typed line. A
    client that gives up waiting for the upgrade meanwhile finds the same
    frames on its next attempt."""
    frames, made = [], threading.Event()
    lock = threading.Lock()

    def build():
        with lock:
            if not made.is_set():
                frames.extend(make())
                made.set()

    async def body(conn):
        await send_all(conn, frames)
    inner = playing(body, hold)

    async def behaviour(reader, writer, server, link):
        await asyncio.get_running_loop().run_in_executor(None, build)
        await inner(reader, writer, server, link)
    return behaviour


# Lists and rooms far past what the client keeps: read as they arrive, off
# the window's thread, and stored only as far as their bounds.
CASES += [
    ("two status lists of 1,000,000 entries",
     made_before_upgrade(lambda: [compact({"op": op, "entries": ["%s %d" % (op, i) for i in range(1000000)]})
                                  for op in ("who", "inter")]), TYPED_DURING),
    ("map of 900,000 rooms",
     made_before_upgrade(lambda: [compact({"op": "map", "rooms": rooms(900000)})]), TYPED_DURING),
]


# Asked to end during an attack, with SIGTERM (the session's end, a
# shutdown) or the window's close (WM_DELETE_WINDOW): the client is gone
# within STOP_WITHIN, with a clean exit and readable settings written at the
# end (by the window thread, or by the end watch when a frame held the window
# past its deadline). Each row is a client of its own, stopped `after`
# seconds into the attack, while it is at work on it.
STOP_WITHIN = 1.0  # seconds from the request to the process's end
SIGTERM, WINDOW_CLOSE = "SIGTERM", "window's close"


def compact(obj):
    """A command as tight as JSON goes: a large one stays under the 16 MiB
    a command may take, and is read rather than refused."""
    return text("&CMD" + json.dumps(obj, separators=(",", ":"), ensure_ascii=False))


def lists(count):
    return [compact({"op": op, "entries": ["n%d" % i for i in range(count)]}) for op in ("who", "inter")]


def sent(frames):
    """The attack of a row: the frames, made before its client starts (some
    take seconds to make), then the connection held open."""
    async def body(conn):
        for f in frames:
            await conn.send(f)
        await asyncio.sleep(CASE_LIMIT)
    return body


# (name, the attack made for its row, seconds from its first frame to the
# request, how the client is asked to end); no attack: the server never
# answers the upgrade.
STOPPED_DURING = [
    ("ended during map of 900,000 rooms", lambda: sent([compact({"op": "map", "rooms": rooms(900000)})]), 0.5, SIGTERM),
    ("ended during two lists of 1,000,000 entries", lambda: sent(lists(1000000)), 0.5, SIGTERM),
    ("ended during 100 texts of 8 MiB", lambda: sent([text("mot " * (2 << 20))] * 100), 1.0, SIGTERM),
    ("ended during fast flood", lambda: flood, 1.0, SIGTERM),
    ("ended during 20 maps of 100,000 rooms",
     lambda: sent([cmd({"op": "map", "rooms": rooms(100000, k)}) for k in range(20)]), 1.0, SIGTERM),
    ("ended during 60 MiB text", lambda: sent([text("mot " * (15 << 20))]), 1.0, WINDOW_CLOSE),
    ("ended during map of 100,000 rooms", lambda: sent([theme("15"), cmd({"op": "map", "rooms": rooms(100000)})]), 0.5,
     WINDOW_CLOSE),
    ("ended during animation of 100,000 lines", lambda: sent([anim(["~ ligne %d ~" % i for i in range(100000)])]), 0.5,
     WINDOW_CLOSE),
    ("ended during 15 MB chapter, list entry, world facts",
     lambda: sent([cmd({"op": "book", "title": "Livre", "version": "1",
                        "chapters": [{"title": "Un", "content": "mot " * (15 << 18)}]}),
                   cmd({"op": "inter", "entries": ["x" * (15 << 20)]}), world("jour " * (3 << 18))]), 0.5, SIGTERM),
    ("ended during boxed animation, 1 MB title", lambda: sent([anim(["cadre"], 0, "T" * (1 << 20))]), 0.5, WINDOW_CLOSE),
    ("ended during 120 alarms of 10 MB", lambda: sent([cmd({"op": "alarm", "title": "Alarme", "message": "r" * (10 << 20)})] * 120),
     1.0, SIGTERM),
    ("ended during no answer to the upgrade", None, 1.0, SIGTERM),
]


def rss_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) // 1024
    except FileNotFoundError:
        return 0
    return 0


class Failure(Exception):
    pass


class Case:
    def __init__(self, name):
        self.name, self.start, self.delays = name, time.monotonic(), []
        self.closed = None  # (who, code, reason) of a game case's connection

    def closing(self):
        if self.closed is None:
            return ""
        who, code, reason = self.closed
        return "  closed by %s %s%s" % (who, code if code is not None else "(no close frame)",
                                         " " + repr(reason) if reason else "")


class Harness:
    def __init__(self, args):
        self.args = args
        self.server = Server()
        self.work = tempfile.mkdtemp(prefix="orlune-faults-")
        self.client = None
        self.peak = 0
        self.base = None   # MB resident once in the game, before any case
        self.pending = []  # cases played since the last check
        self.flight = []   # cases whose memory the current peak covers

    def alive(self, where):
        if self.client.proc.poll() is not None:
            raise Failure("%s: the client died (%s); log: %s" %
                          (where, self.client.proc.returncode, self.client.log()[-2000:]))

    def sample(self):
        while self.client.proc.poll() is None:
            self.peak = max(self.peak, rss_mb(self.client.pid))
            if self.peak > RSS_LIMIT_MB:
                return
            time.sleep(0.05)

    def limit(self):
        if CHEAP:
            return float("inf")
        names = [c.name for c in self.flight]
        if self.base is None or any(n in WAITS_FOR_BOUNDED_FRAMES or n not in LARGEST_MESSAGE_MB for n in names):
            return RSS_LIMIT_MB
        largest = max((LARGEST_MESSAGE_MB[n] for n in names), default=0)
        return min(RSS_LIMIT_MB, self.base + BASE_GROWTH_MB + 3 * largest)

    def memory(self, where):
        limit = self.limit()
        if self.peak > limit:
            raise Failure("%s: %d MB resident, more than %d" % (where, self.peak, limit))

    def type_and_time(self, word, where):
        xdotool("type", "--delay", "10", word)
        xdotool("key", "Return")
        entered = time.monotonic()
        while time.monotonic() < entered + TYPED_WITHIN + 3:
            got = self.server.text_time(word)
            if got is not None:
                delay = max(0.0, got - entered)
                if delay > TYPED_WITHIN:
                    raise Failure("%s: %r took %.1f s to reach the server" % (where, word, delay))
                return delay
            self.alive(where)
            self.memory(where)
            time.sleep(0.02)
        raise Failure("%s: %r never reached the server" % (where, word))

    def check(self, link, word):
        """The start of a connection: the client came back on its own, enters
        the game and a typed line gets through; it closes the pending cases."""
        where = " + ".join(c.name for c in self.pending) or "start"
        stat = "/proc/%d/stat" % self.client.pid
        samples = []  # (time, CPU seconds) while the client waits

        def reconnected():
            samples.append((time.monotonic(), cpu_seconds(stat)))
            return link.opened.is_set() or self.client.proc.poll() is not None

        if not wait_for(reconnected, CASE_LIMIT, 0.02):
            self.alive(where)
            raise Failure("%s: the client did not reconnect" % where)
        self.alive(where)
        end_time, end_cpu = time.monotonic(), cpu_seconds(stat)
        waited = end_time - samples[0][0]
        # The last second of the wait: the case's own work (a huge text being
        # cut, a batch decoded) may run into its first part.
        last = next(s for s in samples if s[0] >= end_time - 1.0) if samples[-1][0] >= end_time - 1.0 else samples[-1]
        cpu = (end_cpu - last[1]) / max(end_time - last[0], 0.001)
        # The welcome screen's button enters the game; the line is typed
        # straight after it.
        xdotool("key", "Return")
        delay = self.type_and_time(word, where)
        self.memory(where)
        for case in self.pending:
            took = time.monotonic() - case.start
            case.delays.append(delay)
            print("%-26s %5.1f s  peak %4d MB of %4.0f  typed in %s  cpu while offline %3.0f %% (last second of %.1f s)%s" %
                  (case.name, took, self.peak, self.limit(), " / ".join("%.2f s" % d for d in case.delays),
                   cpu * 100, waited, case.closing()), flush=True)
            if took > CASE_LIMIT:
                raise Failure("%s: took %.0f s" % (case.name, took))
        if self.pending and waited >= OFFLINE_MEASURED_FROM and cpu > OFFLINE_CPU:
            raise Failure("%s: %.0f %% of a core while waiting to reconnect" % (where, cpu * 100))
        # The client's size as the next cases find it. After the 60 MiB text
        # the client keeps part of what it took: that waits for the bounded
        # frames too, and the cases after it are measured from there.
        if self.base is None:
            print("in the game: %d MB resident" % rss_mb(self.client.pid), flush=True)
        self.base = rss_mb(self.client.pid)
        self.pending.clear()
        self.flight = []
        self.peak = 0

    def plain_connection(self, number):
        link = self.server.expect(playing(nothing))
        self.check(link, "apres%d" % number)
        link.go.set()
        link.done.set()

    def play(self, number, name, behaviour, kind):
        if kind == NO_GAME:
            if self.pending:
                self.plain_connection(number)
            accepted = self.server.accepted
            self.server.expect(behaviour)
            case = Case(name)
            self.flight.append(case)
            if not wait_for(lambda: self.server.accepted > accepted, CASE_LIMIT, 0.02):
                self.alive(name)
                raise Failure("%s: the client did not reconnect" % name)
            self.pending.append(case)
            return
        link = self.server.expect(behaviour)
        self.check(link, "apres%d" % number)
        case = Case(name)
        self.flight.append(case)
        link.go.set()
        if kind == TYPED_DURING:
            time.sleep(1.0)  # typed while the server is at it
            case.delays.append(self.type_and_time("pendant%d" % number, name))
            if name == "theme numbers":
                screenshot(os.path.join(self.args.out, "gui_faults_theme.png"))
        wait_for(link.body_done.is_set, CASE_LIMIT, 0.02)
        self.alive(name)
        expected = CLOSED_BY.get(name)
        if expected and expected[0] == "client":
            # The client's refusal, before the harness would end it.
            wait_for(lambda: link.conn.closed is not None, 10, 0.02)
        link.done.set()
        if expected:
            wait_for(lambda: link.conn.closed is not None, 10, 0.02)
            case.closed = link.conn.closed
            if case.closed is None or case.closed[:2] != expected:
                raise Failure("%s: expected a close by the %s with %d, got %r" %
                              (name, expected[0], expected[1], case.closed))
        self.pending.append(case)

    def stop(self, name, attack, after, how):
        """A client of its own, in the game, asked to end `after` seconds
        into the attack."""
        started = threading.Event()
        behaviour = never_upgrade
        if attack is not None:
            body = attack()

            async def marked(conn):
                started.set()
                await body(conn)
            behaviour = playing(marked, CASE_LIMIT)
        link = self.server.expect(behaviour)
        accepted = self.server.accepted
        data = os.path.join(self.work, "stop-%d" % time.monotonic_ns())
        settings = os.path.join(data, "Orlune", "settings.json")
        env = client_env("ws://127.0.0.1:%d/ws" % self.server.port, self.work, XDG_DATA_HOME=data)
        client = Client(self.args.client, env, self.work)
        try:
            window = client.find_window()
            xdotool("windowfocus", window)
            if behaviour is never_upgrade:
                if not wait_for(lambda: self.server.accepted > accepted, CASE_LIMIT, 0.02):
                    raise Failure("%s: the client never connected" % name)
            else:
                if not wait_for(link.opened.is_set, CASE_LIMIT, 0.02):
                    raise Failure("%s: the client never connected" % name)
                xdotool("key", "Return")  # into the game
                link.go.set()
                started.wait(CASE_LIMIT)
            time.sleep(after)
            if client.proc.poll() is not None:
                raise Failure("%s: the client died before it was asked to end (%s)" % (name, client.proc.returncode))
            if how == SIGTERM:
                client.proc.send_signal(signal.SIGTERM)
            else:
                close_window(window)  # returns once the X server has it
            asked = time.monotonic()
            try:
                code = client.proc.wait(timeout=STOP_WITHIN + 20)
            except subprocess.TimeoutExpired:
                raise Failure("%s: still running %.0f s after the %s" % (name, STOP_WITHIN + 20, how))
            took = time.monotonic() - asked
            saved = os.path.exists(settings)
            print("stopped: %-38s %-15s gone in %.2f s  exit %d%s" %
                  (name, how, took, code, "" if saved else "  (no settings written)"), flush=True)
            if code != 0:
                raise Failure("%s: exit code %d after the %s; log: %s" % (name, code, how, client.log()[-2000:]))
            if not saved:
                raise Failure("%s: no settings written at the close" % name)
            with open(settings, encoding="utf-8") as f:
                kept = json.load(f)  # never half written
            if "window" not in kept:
                raise Failure("%s: the settings written at the end miss this run's window: %r" % (name, sorted(kept)))
            if took > STOP_WITHIN:
                raise Failure("%s: %.2f s from the %s to the end" % (name, took, how))
        finally:
            link.go.set()
            link.done.set()
            client.stop()
            shutil.rmtree(data, ignore_errors=True)  # transcripts of hundreds of MB

    def run(self):
        env = client_env("ws://127.0.0.1:%d/ws" % self.server.port, self.work)
        cases = [c for c in CASES if (not self.args.only or self.args.only in c[0]) and
                 (not CHEAP or c[0] in CHEAP_CASES)]
        stops = [c for c in STOPPED_DURING if (not self.args.only or self.args.only in c[0]) and not CHEAP]
        if stops and not cases:
            for row in stops:
                self.stop(*row)
            return len(stops)
        first = self.server.expect(playing(nothing))
        self.client = Client(self.args.client, env, self.work)
        threading.Thread(target=self.sample, daemon=True).start()
        try:
            xdotool("windowfocus", self.client.find_window())
            self.check(first, "debut")
            first.go.set()
            first.done.set()
            for number, (name, behaviour, kind) in enumerate(cases):
                self.play(number, name, behaviour, kind)
            self.plain_connection(len(CASES))
            if self.client.close() != 0:
                raise Failure("the client did not close cleanly")
        finally:
            self.client.stop()
        for row in stops:
            self.stop(*row)
        return len(cases) + len(stops)


def main():
    args = window_test_args(("--only", "run only the cases whose name contains this"))
    start = time.monotonic()
    try:
        count = Harness(args).run()
    except Failure as e:
        print("FAILED: " + str(e), flush=True)
        return 1
    print("%d cases passed in %.0f s" % (count, time.monotonic() - start))
    return 0


if __name__ == "__main__":
    sys.exit(main())
