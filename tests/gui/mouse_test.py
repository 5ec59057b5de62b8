"""The mouse in the game, with the input line holding the keyboard.

Under xvfb-run: the demo world logs what it receives; the client opens where
the last run left its window (a settings file written beforehand), the
player logs in from the keyboard, starts an alarm, clicks the banner's stop
button with the mouse, then types a command, which must still reach the
input line. At close the window's place is saved again. Screenshots go to
--out.
"""
import argparse
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

PLACE = {"x": 40, "y": 30, "width": 1000, "height": 700}


def wait_for(predicate, timeout, step=0.1):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


def received(log_path):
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


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20)


def geometry(window):
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", window).stdout.splitlines():
        name, _, value = line.partition("=")
        values[name] = int(value) if value.lstrip("-").isdigit() else value
    return values


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--client", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="orlune-mouse-")
    log_path = os.path.join(work, "received.jsonl")
    store = os.path.join(work, "data", "Orlune", "settings.json")
    os.makedirs(os.path.dirname(store))
    with open(store, "w", encoding="utf-8") as f:
        json.dump({"window": json.dumps(PLACE)}, f)

    demo = subprocess.Popen(["/usr/bin/python3", args.demo, "--host", "127.0.0.1", "--port", "0", "--tick", "3600",
                             "--log-received", log_path],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                            env=dict(os.environ, PYTHONUNBUFFERED="1"))
    client = None
    try:
        ready = demo.stdout.readline().strip()
        assert ready.startswith("ready "), f"demo world did not start: {ready!r}"
        client_log = os.path.join(work, "client.log")
        client = subprocess.Popen(
            [args.client], stdout=subprocess.DEVNULL, stderr=open(client_log, "w"),
            env=dict(os.environ, ORLUNE_SERVEUR=ready.split()[1], HOME=work, XDG_DATA_HOME=os.path.join(work, "data"),
                     XDG_RUNTIME_DIR=work, SDL_AUDIODRIVER="dummy", NO_AT_BRIDGE="1",
                     ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0:intercept_strstr=0"))

        def find_window():
            if client.poll() is not None:
                return ["gone"]
            return xdotool("search", "--name", "^Orlune").stdout.split()

        window = wait_for(find_window, 60)
        assert window and window != ["gone"], "no client window: " + open(client_log).read()
        window = window[0]
        xdotool("windowfocus", window)
        # Opened where it was left, since that still fits the screen.
        place = geometry(window)
        assert (place["X"], place["Y"], place["WIDTH"], place["HEIGHT"]) == \
            (PLACE["x"], PLACE["y"], PLACE["width"], PLACE["height"]), place

        def send(text, heard_as=None):
            xdotool("type", "--delay", "40", text)
            xdotool("key", "Return")
            assert wait_for(lambda: (heard_as or text) in received(log_path), 20), received(log_path)

        assert wait_for(lambda: any("layout" in t for t in received(log_path)), 30), "the client never greeted"
        time.sleep(1.0)
        xdotool("key", "Return")  # the welcome screen's button has the keyboard
        time.sleep(1.5)
        send("Lucie")
        time.sleep(1.0)
        send("secret", "***")
        time.sleep(1.0)
        send("alarme")
        time.sleep(1.5)

        # The stop button sits at the banner's bottom left; the banner is
        # the window's top quarter. Hover it first, as a hand would.
        x, y = 70, PLACE["height"] // 4 - 26
        xdotool("mousemove", "--window", window, str(x), str(y))
        time.sleep(0.4)
        subprocess.run(["import", "-window", "root", os.path.join(args.out, "gui_alarm_hover.png")], timeout=30)
        xdotool("click", "1")
        stopped = wait_for(lambda: any("alarm_stop" in t for t in received(log_path)), 10)
        time.sleep(0.5)
        subprocess.run(["import", "-window", "root", os.path.join(args.out, "gui_alarm_stopped.png")], timeout=30)
        assert stopped, f"the click on the stop button did nothing; the server got {received(log_path)!r}"

        # The keyboard still types into the input line.
        xdotool("type", "--delay", "40", "ecouter")
        xdotool("key", "Return")
        assert wait_for(lambda: "ecouter" in received(log_path), 10), \
            f"typing after the click did not reach the input line: {received(log_path)!r}"

        xdotool("windowmove", window, "60", "50")
        time.sleep(0.5)
        client.send_signal(signal.SIGTERM)
        assert client.wait(timeout=20) == 0, "the client did not close cleanly: " + open(client_log).read()
        with open(store, encoding="utf-8") as f:
            saved = json.loads(json.load(f)["window"])
        assert (saved["x"], saved["y"], saved["width"], saved["height"]) == (60, 50, PLACE["width"],
                                                                          PLACE["height"]), saved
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
