"""Flood benchmark: the windowed client against a loopback server that sends
a flood of coloured game lines, measured from /proc.

    xvfb-run -a -s "-screen 0 1024x768x24" /usr/bin/python3 tools/flood_bench/flood_bench.py \\
        --client build/test/orlune [--lines 100000] [--mode burst|trickle|segment|batch] [--screen-reader]
    … --measure startup                     # CPU and seconds until the started client is still
    … --measure idle --state anim|alarm|welcome-offline|minimised
    … --at-bridge                           # the accessibility bridge on (run under dbus-run-session)

Modes: burst writes every text frame at once; trickle writes them at --rate
frames a second; segment writes each frame alone with Nagle off, at --rate
frames a second with a pause every four, so each line comes in its own TCP
segment; batch sends zstd
batches of 500 lines. The client runs at 800×600 in the game view. The
report gives the client's CPU seconds per 100,000 lines by thread (GUI,
network, drawing: the software renderer's threads, and the rest), the frames
drawn during the flood (less those of the same session without a flood), the
wall time until the client's CPU settles, its peak RSS, whether every line
arrived (the client's own count at exit, and the journal's last entry), and
what the client does in the seconds after the flood (CPU and frames:
nothing is expected but the clock's minute).

The start-up measure counts the whole process (threads that have ended
too, such as the voice listing's) from its start until its CPU stays still,
with an empty user data folder and then again with the one the first run
left. The idle measure puts the client in one state, with no speech server to
list voices from meanwhile, and counts its CPU over ten seconds: a looping animation in the game view, an alarm, the welcome
screen with the server down, or the window unmapped (what minimising leaves
without a window manager) with the animation and the alarm both on.
"""
import argparse
import asyncio
import json
import os
import random
import re
import select
import socket
import sys
import tempfile
import threading
import time

import websockets

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "demo_server"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "fixtures"))
from gui_session import Client, client_env, xdotool  # noqa: E402
from content import anim_spec, theme  # noqa: E402
from wire import cmd, encode_batch  # noqa: E402

COLOURS = ["#ff5f5f", "#3fd0a0", "#f0c040", "#80a0ff", "#d080ff"]
BATCH = 500
IDLE_SECONDS = 5.0
STATE_SECONDS = 10.0


def flood_lines(count):
    """About 90 bytes each, coloured, numbered so no two are alike."""
    rng = random.Random(7)
    lines = []
    for i in range(count):
        colour = rng.choice(COLOURS)
        lines.append(f"&CLR[{colour}]Le gobelin vous frappe&ECL avec sa hache rouillée : "
                     f"{rng.randint(1, 40)} points de dégâts. ({i + 1})")
    return lines


def text_frame(payload):
    """One unmasked WebSocket text frame, as a server writes it."""
    data = payload.encode("utf-8")
    n = len(data)
    if n < 126:
        head = bytes([0x81, n])
    elif n < 65536:
        head = bytes([0x81, 126]) + n.to_bytes(2, "big")
    else:
        head = bytes([0x81, 127]) + n.to_bytes(8, "big")
    return head + data


def write_segments(sock, frames, rate):
    """One send, so one TCP segment, a frame, Nagle off; paced at `rate`
    frames a second with a pause every four."""
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    start = time.perf_counter()
    for i, frame in enumerate(frames):
        view = memoryview(frame)
        while view:
            try:
                view = view[sock.send(view):]
            except BlockingIOError:
                select.select([], [sock], [], 1.0)
        if (i + 1) % 4 == 0:
            delay = start + (i + 1) / rate - time.perf_counter()
            if delay > 0:
                time.sleep(delay)


class FloodServer:
    """Answers the client's requests with silence; on the first line the
    player types ("flood"), sends the flood the way the mode says."""

    def __init__(self, lines, mode, rate, screen_reader):
        self.lines, self.mode, self.rate, self.screen_reader = lines, mode, rate, screen_reader
        self.started = threading.Event()
        self.sent = threading.Event()
        self.flood_start = None
        self.voice_lists = 0  # reports of the client's voices
        self.voices_known = threading.Event()  # one of them named some
        self.voices_at = None
        self.loop = asyncio.new_event_loop()
        self.thread = threading.Thread(target=self.loop.run_forever, daemon=True)
        self.thread.start()
        self.url = asyncio.run_coroutine_threadsafe(self.serve(), self.loop).result(10)

    async def serve(self):
        self.server = await websockets.serve(self.session, "127.0.0.1", 0, compression=None, max_size=None)
        port = self.server.sockets[0].getsockname()[1]
        return f"ws://127.0.0.1:{port}/"

    async def session(self, ws, *_):
        self.ws = ws
        await ws.send(cmd("theme", **theme(self.screen_reader)))
        async for message in ws:
            if isinstance(message, str) and message.startswith('&REQ{"op":"voices"'):
                self.voice_lists += 1
                if json.loads(message[4:]).get("voices") and not self.voices_known.is_set():
                    self.voices_at = time.monotonic()
                    self.voices_known.set()
            elif isinstance(message, str) and not message.startswith("&REQ"):
                await self.flood(ws)

    def send(self, *messages):
        """Sends messages from the benchmark's thread."""
        async def sending():
            for m in messages:
                await self.ws.send(m)

        asyncio.run_coroutine_threadsafe(sending(), self.loop).result(10)

    async def flood(self, ws):
        self.flood_start = time.monotonic()
        self.started.set()
        transport = ws.transport
        if self.mode == "batch":
            for i in range(0, len(self.lines), BATCH):
                await ws.send(encode_batch(self.lines[i:i + BATCH]))
        elif self.mode == "burst":
            transport.write(b"".join(text_frame(line) for line in self.lines))
        elif self.mode == "segment":
            # The event loop sleeps a millisecond at the least: a thread of
            # its own writes, with pauses of about a tenth of one.
            frames = [text_frame(line) for line in self.lines]
            sock = socket.socket(fileno=os.dup(transport.get_extra_info("socket").fileno()))
            try:
                await asyncio.get_running_loop().run_in_executor(None, write_segments, sock, frames, self.rate)
            finally:
                sock.close()
        else:
            frames = [text_frame(line) for line in self.lines]
            step = max(1, self.rate // 200)  # 200 writes a second
            start = time.monotonic()
            for i in range(0, len(frames), step):
                transport.write(b"".join(frames[i:i + step]))
                delay = start + (i + step) / self.rate - time.monotonic()
                await asyncio.sleep(max(0.0, delay))
        self.sent.set()

    def close(self):
        async def closed():
            self.server.close()
            await self.server.wait_closed()

        asyncio.run_coroutine_threadsafe(closed(), self.loop).result(10)
        self.loop.call_soon_threadsafe(self.loop.stop)


def threads_cpu(pid):
    """CPU seconds by thread kind: the window's thread, the network's, the
    software renderer's, and every other one."""
    tick = os.sysconf("SC_CLK_TCK")
    totals = {"gui": 0.0, "network": 0.0, "drawing": 0.0, "other": 0.0}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                raw = f.read()
        except FileNotFoundError:
            continue
        name = raw[raw.index("(") + 1:raw.rindex(")")]
        fields = raw.rsplit(")", 1)[1].split()
        cpu = (int(fields[11]) + int(fields[12])) / tick
        if int(tid) == pid:
            totals["gui"] += cpu
        elif name == "orlune-reseau":
            totals["network"] += cpu
        elif name.startswith("llvmpipe") or name.startswith("gallium"):
            totals["drawing"] += cpu
        else:
            totals["other"] += cpu
            totals["other:" + name] = totals.get("other:" + name, 0.0) + cpu
    return totals


def process_cpu(pid):
    """The whole process's CPU seconds, ended threads included."""
    tick = os.sysconf("SC_CLK_TCK")
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick


def settle(cpu_seconds, quiet, timeout):
    """Waits until cpu_seconds() stays put for `quiet` seconds; returns when
    it last moved."""
    last, still_since = cpu_seconds(), time.monotonic()
    end = still_since + timeout
    while time.monotonic() - still_since < quiet and time.monotonic() < end:
        time.sleep(0.1)
        now = cpu_seconds()
        if now > last:
            last, still_since = now, time.monotonic()
    return still_since


def client_minutes(since):
    """Minute ticks of the clock between `since` and now (each draws one frame)."""
    now = time.time()
    start = now - (time.monotonic() - since)
    return int(now // 60) - int(start // 60)


def plain(line):
    return re.sub(r"&CLR\[[^\]]*\]|&ECL", "", line)


def peak_rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def new_work(work=None, transcript=True):
    """The client's home: a fresh one at 800×600, or `work` as it was left."""
    if work:
        return work
    work = tempfile.mkdtemp(prefix="orlune-flood-")
    store = os.path.join(work, "data", "Orlune", "settings.json")
    os.makedirs(os.path.dirname(store))
    with open(store, "w", encoding="utf-8") as f:
        json.dump({"window": json.dumps({"x": 0, "y": 0, "width": 800, "height": 600}),
                   "journaux": "oui" if transcript else "non"}, f)
    return work


def start_client(args, url, work, speech=True):
    extra = {"ORLUNE_LOG": "info"}
    if not speech:
        # A speech server nobody runs: no voice listing in the measure.
        extra["SPEECHD_ADDRESS"] = "unix_socket:" + os.path.join(work, "pas-de-speechd")
    if not args.at_bridge:
        extra["NO_AT_BRIDGE"] = "1"
    return Client(args.client, client_env(url, work, **extra), work)


def enter_game(client, server, speech=True):
    """Into the game view, once the start-up work is over: the voices
    reported, then whatever settles after it."""
    window = client.find_window(30)
    xdotool("windowfocus", window)
    # Online once the first report comes; the button then enters the game.
    deadline = time.monotonic() + 30
    while server.voice_lists < 1 and time.monotonic() < deadline:
        time.sleep(0.1)
    time.sleep(0.5)
    xdotool("key", "Return")  # the welcome screen's button: into the game view
    if speech:
        server.voices_known.wait(90)
    settle(lambda: sum(v for k, v in threads_cpu(client.pid).items() if ":" not in k), 1.5, 30)
    return window


def run(args, lines):
    """One session: returns the figures of its flood."""
    work = new_work(transcript=not args.no_transcript)
    server = FloodServer(lines, args.mode, args.rate, args.screen_reader)
    client = start_client(args, server.url, work)
    try:
        enter_game(client, server)
        before = threads_cpu(client.pid)
        xdotool("type", "--delay", "20", "flood")
        xdotool("key", "Return")
        if not server.started.wait(20):
            raise AssertionError("the flood never started: " + client.log())
        # Until the flood's threads settle. The others (the sound card's, say)
        # tick now and then whatever happens.
        def busy():
            cpu = threads_cpu(client.pid)
            return cpu["gui"] + cpu["network"] + cpu["drawing"]

        wall = settle(busy, 1.0, 120) - server.flood_start
        after = threads_cpu(client.pid)
        rss = peak_rss_mib(client.pid)
        # Then idle: what the flood's threads still use, and the frames.
        time.sleep(IDLE_SECONDS)
        idle = threads_cpu(client.pid)
        idle_cpu = sum(idle[k] - after[k] for k in ("gui", "network", "drawing"))
        assert client.close() == 0, "the client did not close cleanly: " + client.log()
        log = client.log().splitlines()
        summary = [line for line in log if "session :" in line]
        received = frames = None
        if summary:
            words = summary[-1].split("session :")[1].split()
            received, frames = int(words[0]), int(words[3])
        last = [line.split("dernière entrée du journal : ", 1)[1] for line in log if "dernière entrée du journal" in line]
        notes = [line for line in log if "session :" not in line and "dernière entrée" not in line]
        return {"cpu": {k: after[k] - before.get(k, 0.0) for k in after}, "wall": wall, "rss": rss,
                "received": received, "frames": frames, "log": notes, "idle_cpu": idle_cpu,
                "last": last[-1] if last else None, "clock_frames": client_minutes(server.flood_start)}
    finally:
        client.stop()
        server.close()


def run_startup(args, work):
    """One start: the process's CPU and the seconds until it stays still."""
    server = FloodServer([], "burst", args.rate, args.screen_reader)
    start = time.monotonic()
    client = start_client(args, server.url, work)
    try:
        client.find_window(30)
        # Still, and the voices known: a client waiting for the speech
        # server is still too, for a while.
        if not server.voices_known.wait(90):
            raise AssertionError("no voices reported: " + client.log())
        # Up, online and its voices told: the start-up proper. What follows
        # until the CPU is still may be work left for an idle window.
        at_voices = process_cpu(client.pid)
        still = settle(lambda: process_cpu(client.pid), 1.5, 60)
        cpu = process_cpu(client.pid)
        # What the background work costs later on, once the window is idle.
        time.sleep(STATE_SECONDS)
        later = process_cpu(client.pid) - cpu
        assert client.close() == 0, "the client did not close cleanly: " + client.log()
        return {"cpu": cpu, "idle_after": still - start, "later": later, "voices_after": server.voices_at - start,
                "at_voices": at_voices}
    finally:
        client.stop()
        server.close()


def closed_port_url():
    """A loopback address where nothing listens."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    return f"ws://127.0.0.1:{port}/"


def run_state(args):
    """One state held still: the CPU over STATE_SECONDS, by thread kind."""
    work = new_work()
    server = FloodServer([], "burst", args.rate, args.screen_reader)
    url = closed_port_url() if args.state == "welcome-offline" else server.url
    client = start_client(args, url, work, speech=False)
    try:
        if args.state == "welcome-offline":
            client.find_window(30)
            settle(lambda: process_cpu(client.pid), 1.5, 60)
        else:
            window = enter_game(client, server, speech=False)
            if args.state in ("anim", "minimised"):
                server.send(cmd("anim", **anim_spec("wave", 1, "boucle")))
            if args.state in ("alarm", "minimised"):
                server.send(cmd("alarm", title="Incendie", message="Le port brûle."))
            if args.state == "minimised":
                xdotool("windowunmap", window)
            time.sleep(2.0)
        before, total = threads_cpu(client.pid), process_cpu(client.pid)
        time.sleep(STATE_SECONDS)
        after, total_after = threads_cpu(client.pid), process_cpu(client.pid)
        assert client.close() == 0, "the client did not close cleanly: " + client.log()
        per = {k: after[k] - before.get(k, 0.0) for k in ("gui", "network", "drawing", "other")}
        summary = [line for line in client.log().splitlines() if "session :" in line]
        frames = int(summary[-1].split("session :")[1].split()[3]) if summary else None
        return {"total": total_after - total, "frames": frames, **per}
    finally:
        client.stop()
        server.close()


def bridge_note(args):
    return "accessibility bridge on" if args.at_bridge else "accessibility bridge off"


def main_startup(args):
    print(f"start-up ({bridge_note(args)}):")
    for round_ in range(args.repeat):
        work = new_work()
        for label in ("empty user data folder", "as the first start left it"):
            r = run_startup(args, work)
            print(f"  round {round_ + 1}, {label}: {r['cpu']:.2f} CPU-s, voices known after "
                  f"{r['voices_after']:.2f} s ({r['at_voices']:.2f} CPU-s by then), still after {r['idle_after']:.2f} s; "
                  f"then {r['later']:.2f} CPU-s in the next {STATE_SECONDS:.0f} s")
    return 0


def main_state(args):
    print(f"idle, {args.state}{', screen-reader theme' if args.screen_reader else ''} ({bridge_note(args)}):")
    for round_ in range(args.repeat):
        r = run_state(args)
        share = 100.0 * r["total"] / STATE_SECONDS
        print(f"  round {round_ + 1}: {r['total']:.2f} CPU-s in {STATE_SECONDS:.0f} s ({share:.1f} % of a core): "
              f"GUI {r['gui']:.2f}, drawing {r['drawing']:.2f}, network {r['network']:.2f}, other {r['other']:.2f}; "
              f"{r['frames']} frames drawn in the whole session")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--client", required=True)
    parser.add_argument("--lines", type=int, default=100000)
    parser.add_argument("--mode", choices=["burst", "trickle", "segment", "batch"], default="burst")
    parser.add_argument("--rate", type=int, default=40000, help="frames a second in trickle and segment modes")
    parser.add_argument("--screen-reader", action="store_true", help="the server turns the screen-reader theme on")
    parser.add_argument("--no-transcript", action="store_true", help="the session transcript turned off")
    parser.add_argument("--measure", choices=["flood", "startup", "idle"], default="flood")
    parser.add_argument("--state", choices=["anim", "alarm", "welcome-offline", "minimised"], default="anim")
    parser.add_argument("--repeat", type=int, default=1, help="rounds of the start-up and idle measures")
    parser.add_argument("--at-bridge", action="store_true",
                        help="the accessibility bridge on, on a bus of its own (run under dbus-run-session)")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("flood_bench: no display; run it under xvfb-run")
    bus = None
    if args.at_bridge:
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            sys.exit("flood_bench: --at-bridge needs a session bus; run it under dbus-run-session")
        from atspi_bus import start_bus
        bus = start_bus()
        time.sleep(1.0)
    try:
        if args.measure == "startup":
            return main_startup(args)
        if args.measure == "idle":
            return main_state(args)
        return main_flood(args)
    finally:
        if bus:
            bus.terminate()
            bus.wait()


def main_flood(args):

    baseline = run(args, [])
    lines = flood_lines(args.lines)
    flood = run(args, lines)
    per = 100000 / max(args.lines, 1)
    cpu = flood["cpu"]
    total = cpu["gui"] + cpu["network"] + cpu["drawing"] + cpu["other"]
    frames = None if flood["frames"] is None or baseline["frames"] is None else flood["frames"] - baseline["frames"]
    print(f"mode {args.mode}{' (rate %d/s)' % args.rate if args.mode in ('trickle', 'segment') else ''}"
          f"{', screen-reader theme' if args.screen_reader else ''}, {bridge_note(args)}: {args.lines} lines")
    print(f"  CPU per 100,000 lines: total {total * per:.2f} s, GUI {cpu['gui'] * per:.2f} s, "
          f"network {cpu['network'] * per:.2f} s, drawing {cpu['drawing'] * per:.2f} s, "
          f"other threads {cpu['other'] * per:.2f} s")
    others = sorted(((v, k[6:]) for k, v in cpu.items() if k.startswith("other:") and v > 0.005), reverse=True)
    if others:
        print("  of which: " + ", ".join(f"{name} {v * per:.2f} s" for v, name in others))
    print(f"  frames drawn: {flood['frames']} in the session, {baseline['frames']} in the same session without "
          f"the flood (so {frames} for the flood); "
          f"wall time until the CPU settled: {flood['wall']:.2f} s; peak RSS {flood['rss']:.0f} MiB")
    counted = None if flood["received"] is None else flood["received"] - (baseline["received"] or 0)
    expected_last = plain(lines[-1]) if lines else None
    complete = counted == args.lines and flood["last"] == expected_last
    print(f"  lines the client counted: {counted} of {args.lines}; the journal ends with "
          f"{'the last line' if flood['last'] == expected_last else repr(flood['last'])}: "
          f"{'all' if complete else 'NOT ALL'}")
    print(f"  after the flood, {IDLE_SECONDS:.0f} s idle: {flood['idle_cpu']:.2f} CPU-s "
          f"(minute ticks meanwhile: {flood['clock_frames']})")
    if not complete:
        print("  the client's log:\n    " + "\n    ".join(flood["log"][-20:]))
    return 0 if complete else 1


if __name__ == "__main__":
    sys.exit(main())
