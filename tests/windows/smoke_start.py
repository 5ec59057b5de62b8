"""Smoke start of orlune.exe under Wine against the demo world.

    smoke_start.py WINE_RUN ORLUNE_EXE

Starts tools/demo-server on a free loopback port, starts the client with
ORLUNE_SERVEUR pointing at it, and passes once the server has received the
client's greeting (a "hello" request). The client is stopped afterwards.
Needs a display (DISPLAY), as the client opens its window first.
"""

import json
import os
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LIMIT = 90.0


def wait_for(predicate, limit):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.2)
    return None


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def greeting(received):
    for line in read(received).splitlines():
        record = json.loads(line)
        text = record.get("text", "")
        if text.startswith("&REQ"):
            try:
                body = json.loads(text[4:])
            except ValueError:
                continue
            if body.get("op") == "hello":
                return body
    return None


def stop(proc):
    if proc.poll() is None:
        os.killpg(proc.pid, signal.SIGTERM)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()


def main(wine_run, exe):
    if not os.environ.get("DISPLAY"):
        print("smoke_start: no DISPLAY", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory(prefix="orlune-smoke-") as tmp:
        ready = os.path.join(tmp, "ready")
        received = os.path.join(tmp, "received.jsonl")
        server = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(ROOT, "tools", "demo-server"), "--ready-file", ready,
             "--log-received", received], stdout=subprocess.DEVNULL, start_new_session=True)
        client = None
        try:
            url = wait_for(lambda: read(ready).strip(), 30)
            if not url:
                print("smoke_start: the demo world did not start", file=sys.stderr)
                return 1
            env = dict(os.environ, ORLUNE_SERVEUR=url)
            # Its own working folder, so nothing it writes lands in the tree.
            client = subprocess.Popen([wine_run, exe], env=env, cwd=tmp, start_new_session=True)
            hello = wait_for(lambda: greeting(received) or (client.poll() is not None and "exited"),
                             LIMIT)
            if hello == "exited" or hello is None:
                print(f"smoke_start: no greeting from the client ({'it exited with ' + str(client.returncode) if hello else 'time-out'})",
                      file=sys.stderr)
                return 1
            print(f"smoke_start: greeting received: {json.dumps(hello, ensure_ascii=False)}")
            # A few more seconds of running: it must not fall over after greeting.
            time.sleep(3)
            if client.poll() is not None:
                print(f"smoke_start: the client exited with {client.returncode}", file=sys.stderr)
                return 1
            return 0
        finally:
            if client:
                stop(client)
            stop(server)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
