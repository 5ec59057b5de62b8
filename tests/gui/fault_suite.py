"""The real client under Xvfb against a scripted, hostile loopback server.

One client runs through a table of cases. Each case is played on one
connection (the hostile part), then checked on the next: the client must
still be alive, must have reconnected on its own, and a command typed with
X input must reach the server within 2 seconds; the client's resident memory
must stay under the bound below. Cases that keep the connection open are also
typed into while the hostile part runs.

The server speaks WebSocket by hand, so it can also break the protocol.
Prints one line per case (time, peak memory, typing delays) and exits
non-zero on the first failure. The whole table takes about two minutes, so
it is run by hand, not by CTest:

    xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 tests/gui/fault_suite.py \
        --client build/dev/orlune [--only "zstd bomb"]
"""
import argparse
import asyncio
import base64
import hashlib
import json
import os
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

import zstandard

GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
RSS_LIMIT_MB = 1024  # the client's resident memory, at every sample
TYPED_WITHIN = 2.0   # seconds from the last typed key to the server
CASE_LIMIT = 40.0    # seconds for one case, both connections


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


class Conn:
    def __init__(self, reader, writer, server):
        self.reader, self.writer, self.server = reader, writer, server
        self.hello = asyncio.Event()
        self.closed = asyncio.Event()

    async def send(self, data):
        self.writer.write(data)
        await self.writer.drain()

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
                    break
                if opcode == 1:
                    message = data.decode("utf-8", "replace")
                    if message.startswith("&REQ") and '"op":"hello"' in message:
                        self.hello.set()
                    self.server.received(message)
        except (asyncio.IncompleteReadError, ConnectionError):
            pass
        self.closed.set()


class Server:
    """Plays the behaviour the harness set for the next connection."""

    def __init__(self):
        self.lock = threading.Lock()
        self.texts = []        # (time, text) of the client's text frames
        self.accepted = 0      # connections so far
        self.behaviour = None  # coroutine function (conn) for the next connection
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
            behaviour = self.behaviour
        try:
            await behaviour(reader, writer, self)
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
    """A connection that opens, lets the harness in (the `go` event), runs
    `body` and then closes after `hold` seconds at most."""
    async def behaviour(reader, writer, server):
        # The harness's signals for this connection, whatever it sets up next.
        opened, go, done = server.opened, server.go, server.done
        conn = await upgrade(reader, writer, server)
        conn.done = done
        opened.set()
        await asyncio.wait_for(go.wait(), 20)
        try:
            await asyncio.wait_for(body(conn), hold)
        except asyncio.TimeoutError:
            pass
        await asyncio.wait_for(done.wait(), 30)
        await conn.send(frame(8, struct.pack(">H", 1000)))
    return behaviour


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


def never_upgrade(reader, writer, server):
    async def wait():
        await reader.readuntil(b"\r\n\r\n")
        await asyncio.sleep(10)
    return wait()


def close_at_once(reader, writer, server):
    async def close():
        writer.close()
    return close()


def deep_json():
    return text("&CMD" + "[" * 100000 + "]" * 100000)


def zstd_bomb():
    zeros = zstandard.ZstdCompressor(level=3).compress(b"\0" * (64 << 20))
    return frame(2, zeros)


# (name, behaviour, whether the hostile connection stays open to be typed into)
CASES = [
    ("garbage frames", playing(lambda c: breaking_after(c, b"\x8f\xff" + os.urandom(4096))), False),
    ("invalid UTF-8", playing(lambda c: breaking_after(c, text(b"caf\xc3 \xff\xfe"))), False),
    ("100k-deep JSON", playing(lambda c: send_all(c, [deep_json()])), True),
    ("60 MiB frame", playing(lambda c: send_all(c, [text(("mot " * (15 << 20)))])), True),
    ("65 MiB frame", playing(lambda c: breaking_after(c, frame(2, b"\0" * (65 << 20)))), False),
    ("zstd bomb", playing(lambda c: send_all(c, [zstd_bomb()])), True),
    ("1M empty records", playing(lambda c: send_all(c, [batch([b""] * 1000000)])), True),
    ("fast flood", playing(flood), True),
    ("close mid-frame", playing(lambda c: breaking_after(c, b"\x81\x7e\x10\x00abc")), False),
    ("no answer to the upgrade", never_upgrade, False),
    ("accepts and closes", close_at_once, False),
    ("theme numbers", playing(lambda c: send_all(c, [theme(v) for v in
                                                      ("0", "-3", "1e-40", "NaN", "1e39", "3.4e38", "5000")])),
     True),
    ("20,000 alarms", playing(lambda c: send_all(c, [cmd({"op": "alarm", "title": "Alarme %d" % i,
                                                           "message": "Réveil %d" % i})
                                                      for i in range(20000)])), True),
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


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=False, capture_output=True, timeout=20)


class Failure(Exception):
    pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--client", required=True)
    parser.add_argument("--only", help="run only the cases whose name contains this")
    args = parser.parse_args()

    server = Server()
    loop = server.loop

    def reset_events():
        async def make():
            server.opened, server.go, server.done = asyncio.Event(), asyncio.Event(), asyncio.Event()
        asyncio.run_coroutine_threadsafe(make(), loop).result()

    def set_event(name):
        loop.call_soon_threadsafe(getattr(server, name).set)

    def wait_event(name, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if getattr(server, name).is_set():
                return True
            time.sleep(0.05)
        return False

    work = tempfile.mkdtemp(prefix="orlune-faults-")
    env = dict(os.environ, ORLUNE_SERVEUR="ws://127.0.0.1:%d/ws" % server.port, HOME=work,
               XDG_DATA_HOME=os.path.join(work, "data"), XDG_RUNTIME_DIR=work, SDL_AUDIODRIVER="dummy",
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0:intercept_strstr=0")
    log_path = os.path.join(work, "client.log")
    reset_events()
    server.behaviour = playing(lambda c: asyncio.sleep(0), hold=0.1)
    client = subprocess.Popen([args.client], env=env, stdout=subprocess.DEVNULL, stderr=open(log_path, "w"))
    peak = [0]
    sampling = [True]

    def sample():
        while sampling[0] and client.poll() is None:
            peak[0] = max(peak[0], rss_mb(client.pid))
            time.sleep(0.05)
    threading.Thread(target=sample, daemon=True).start()

    def alive(where):
        if client.poll() is not None:
            raise Failure("%s: the client died (%s); log: %s" % (where, client.returncode, open(log_path).read()[-2000:]))

    def type_and_time(word, where):
        xdotool("type", "--delay", "10", word)
        xdotool("key", "Return")
        typed = time.monotonic()
        while time.monotonic() < typed + TYPED_WITHIN + 3:
            got = server.text_time(word)
            if got is not None:
                delay = max(0.0, got - typed)
                if delay > TYPED_WITHIN:
                    raise Failure("%s: %r took %.1f s to reach the server" % (where, word, delay))
                return delay
            alive(where)
            time.sleep(0.02)
        raise Failure("%s: %r never reached the server" % (where, word))

    def enter_game(where):
        if not wait_event("opened", CASE_LIMIT):
            alive(where)
            raise Failure("%s: the client did not reconnect" % where)
        time.sleep(0.3)
        xdotool("key", "Return")  # the welcome screen's button enters the game
        time.sleep(0.5)

    results = []
    failed = None
    try:
        # The first connection: the window and its focus.
        end = time.monotonic() + 30
        window = []
        while not window and time.monotonic() < end:
            alive("start")
            window = subprocess.run(["xdotool", "search", "--name", "^Orlune"], capture_output=True,
                                    text=True).stdout.split()
            time.sleep(0.2)
        if not window:
            raise Failure("the window did not appear")
        xdotool("windowfocus", window[0])
        set_event("go")
        set_event("done")

        for number, (name, behaviour, stays_open) in enumerate(CASES):
            if args.only and args.only not in name:
                continue
            start = time.monotonic()
            peak[0] = 0
            delays = []
            # The hostile connection.
            reset_events()
            server.behaviour = behaviour
            if stays_open:
                enter_game(name)
                set_event("go")
                time.sleep(1.0)  # typed while the server is at it
                delays.append(type_and_time("pendant%d" % number, name))
                alive(name)
            else:
                accepted = server.accepted
                set_event("go")
                set_event("done")
                end = time.monotonic() + CASE_LIMIT
                while server.accepted == accepted and time.monotonic() < end:
                    alive(name)
                    time.sleep(0.05)
                time.sleep(1.5)  # the client meets the fault
            set_event("done")
            # The check on the next connection: reconnected, and answering.
            time.sleep(0.2)
            reset_events()
            server.behaviour = playing(lambda c: c.done.wait(), hold=30)
            enter_game(name)
            set_event("go")
            delays.append(type_and_time("apres%d" % number, name))
            alive(name)
            cpu_before, cpu_start = cpu_seconds(client.pid), time.monotonic()
            time.sleep(1.0)
            cpu = (cpu_seconds(client.pid) - cpu_before) / (time.monotonic() - cpu_start)
            set_event("done")
            took = time.monotonic() - start
            if peak[0] > RSS_LIMIT_MB:
                raise Failure("%s: %d MB resident, more than %d" % (name, peak[0], RSS_LIMIT_MB))
            if took > CASE_LIMIT:
                raise Failure("%s: took %.0f s" % (name, took))
            results.append(name)
            print("%-26s %5.1f s  peak %4d MB  typed in %s  cpu after %3.0f %%" %
                  (name, took, peak[0], " / ".join("%.2f s" % d for d in delays), cpu * 100), flush=True)

        client.send_signal(signal.SIGTERM)
        if client.wait(timeout=20) != 0:
            raise Failure("the client did not close cleanly")
    except Failure as e:
        failed = str(e)
    finally:
        sampling[0] = False
        if client.poll() is None:
            client.kill()
            client.wait()
    if failed:
        print("FAILED: " + failed, flush=True)
        return 1
    print("%d cases passed" % len(results))
    return 0


if __name__ == "__main__":
    sys.exit(main())
