"""Plays the client from its welcome screen with real X keyboard input.

Starts the demo world with a log of what it receives, starts the client on
the Xvfb display given by xvfb-run, presses Enter on the welcome button,
types a command, and checks that the server received it. Screenshots of the
welcome screen and of the game go to --out.
"""
import argparse
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

COMMAND = "regarder la fontaine"


def wait_for(predicate, timeout, step=0.1):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


def received_texts(log_path):
    texts = []
    try:
        with open(log_path, encoding="utf-8") as log:
            for line in log:
                try:
                    frame = json.loads(line)
                except ValueError:
                    continue
                if frame.get("kind") == "text":
                    texts.append(frame.get("text", ""))
    except FileNotFoundError:
        pass
    return texts


def xdotool(*args, check=True):
    return subprocess.run(["xdotool", *args], check=check, capture_output=True, text=True, timeout=20)


def screenshot(path):
    subprocess.run(["import", "-window", "root", path], check=True, timeout=30)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--client", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="orlune-gui-")
    log_path = os.path.join(work, "received.jsonl")
    env = dict(os.environ, PYTHONUNBUFFERED="1")
    demo = subprocess.Popen(
        ["/usr/bin/python3", args.demo, "--host", "127.0.0.1", "--port", "0", "--log-received", log_path],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
    client = None
    try:
        ready = demo.stdout.readline().strip()
        assert ready.startswith("ready "), f"demo world did not start: {ready!r}"
        url = ready.split()[1]

        # Under the sanitizers the X and GL drivers' own allocations would be
        # reported as leaks at exit; the unit tests watch the client's. The
        # sanitizer's strstr check makes Speech Dispatcher's voice listing take
        # minutes, which would hold the client's exit.
        # A private runtime folder: a client the developer has open does not
        # count as another copy.
        client_env = dict(os.environ, ORLUNE_SERVEUR=url, HOME=work, XDG_DATA_HOME=os.path.join(work, "data"),
                          XDG_RUNTIME_DIR=work,
                          SDL_AUDIODRIVER="dummy",
                          ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0:intercept_strstr=0")
        client = subprocess.Popen([args.client], env=client_env, stdout=subprocess.DEVNULL,
                                  stderr=open(os.path.join(work, "client.log"), "w"))
        client_log = os.path.join(work, "client.log")

        def find_window():
            if client.poll() is not None:
                return ["gone"]
            return xdotool("search", "--name", "^Orlune", check=False).stdout.split()

        window = wait_for(find_window, 30)
        assert window and window != ["gone"], "the client window did not appear: " + open(client_log).read()
        window = window[0]
        xdotool("windowfocus", "--sync", window, check=False)

        # The greeting reaches the server once the connection is open.
        assert wait_for(lambda: received_texts(log_path), 20), "the client never greeted the server"
        time.sleep(1.0)
        screenshot(os.path.join(args.out, "gui_welcome.png"))

        # Enter on the focused welcome button enters the game; then the
        # command is typed into the input line and sent with Enter.
        xdotool("key", "Return")
        time.sleep(1.0)
        xdotool("type", "--delay", "40", COMMAND)
        xdotool("key", "Return")
        sent = wait_for(lambda: COMMAND in received_texts(log_path), 15)
        time.sleep(1.0)
        screenshot(os.path.join(args.out, "gui_game.png"))
        assert sent, f"the server did not receive the command; it received {received_texts(log_path)!r}"

        client.send_signal(signal.SIGTERM)
        assert client.wait(timeout=20) == 0, "the client did not close cleanly"
        store = os.path.join(work, "data", "Orlune", "settings.json")
        with open(store, encoding="utf-8") as f:
            saved = json.load(f)
        assert "app" in saved and "news_total" in saved["app"], saved
        return 0
    finally:
        if client and client.poll() is None:
            client.kill()
            client.wait()
        demo.terminate()
        try:
            demo.wait(timeout=10)
        except subprocess.TimeoutExpired:
            demo.kill()


if __name__ == "__main__":
    sys.exit(main())
