"""A blind player's session with Orca, the Linux screen reader.

Run under dbus-run-session and xvfb-run. Starts the accessibility bus with its
screen-reader status on (as GNOME's screen-reader switch leaves it), a private
Speech Dispatcher whose voice writes each message it speaks to a file, Orca
with its debug log, the demo world and the client, then plays: the welcome
button, the input field, the login, the room, an urgent text, a line of the
journal window, a typed character and an Orca keypad command.

Orca's debug log is the record of what Orca said. The voice's file is the
record of everything heard, Orca's speech and the game's, in order: the game's
texts go to Speech Dispatcher beside Orca, since Orca 43 does not listen to
the window's announcements.
"""
import argparse
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from atspi_bus import start_bus  # noqa: E402
from gui_session import Client, DemoWorld, client_env, wait_for, xdotool  # noqa: E402

SPEECHD_MODULES = "/usr/lib/speech-dispatcher-modules"
URGENT = "Urgence : un portail s'effondre sur la place !"
ROOM = [
    "Place des Portails",
    "Une vaste place pavée entoure une fontaine de pierre bleue. Trois grands portails de lumière y "
    "bourdonnent doucement, ouverts sur des terres lointaines.",
]


def gdbus(*args):
    return subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                           "/org/a11y/bus", *args], capture_output=True, text=True, timeout=20)


class Voice:
    """A private Speech Dispatcher whose voice writes what it speaks, one
    line per message, taking a little time over each as a real voice does."""

    def __init__(self, work):
        self.dir = os.path.join(work, "speechd")
        os.makedirs(os.path.join(self.dir, "conf", "modules"))
        self.spoken = os.path.join(self.dir, "spoken.txt")
        open(self.spoken, "w").close()
        self.socket = os.path.join(self.dir, "sock")
        with open(os.path.join(self.dir, "conf", "speechd.conf"), "w") as f:
            f.write('AudioOutputMethod "alsa"\nAddModule "recorder" "sd_generic" "recorder.conf"\n'
                    'DefaultModule recorder\nDefaultLanguage "fr"\nLogLevel 1\n')
        with open(os.path.join(self.dir, "conf", "modules", "recorder.conf"), "w") as f:
            f.write('GenericExecuteSynth "printf \'%%s\\\\n\' \\\'$DATA\\\' | paste -sd \' \' >> %s'
                    ' && sleep 0.15"\n' % self.spoken)
            f.write('AddVoice "fr" "MALE1" "fr"\nGenericLanguage "fr" "fr" "utf-8"\n')
        # The module opens an audio output it never uses: ALSA's null device.
        with open(os.path.join(self.dir, ".asoundrc"), "w") as f:
            f.write("pcm.!default { type null }\n")
        self.proc = subprocess.Popen(
            ["speech-dispatcher", "-s", "-t", "0", "-l", "1", "-c", "unix_socket", "-S", self.socket,
             "-C", os.path.join(self.dir, "conf"), "-L", self.dir, "-P", os.path.join(self.dir, "pid"),
             "-m", SPEECHD_MODULES],
            env=dict(os.environ, HOME=self.dir), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        assert wait_for(lambda: os.path.exists(self.socket), 20), "Speech Dispatcher did not start"

    def heard(self):
        """Everything heard so far, as one text: the voice writes a long
        message in pieces, a sentence or so at a time."""
        with open(self.spoken, encoding="utf-8", errors="replace") as f:
            return re.sub(r"\s+", " ", f.read())


class Orca:
    """Orca with its debug log on a terminal, so that Python writes it line
    by line instead of in blocks."""

    def __init__(self, work, env):
        prefs = os.path.join(work, "orca-prefs")
        os.makedirs(prefs)
        master, slave = pty.openpty()
        self.lines = []
        self.proc = subprocess.Popen(["orca", "--debug-file", "/dev/stdout", "-u", prefs], env=env,
                                     stdin=subprocess.DEVNULL, stdout=slave, stderr=subprocess.DEVNULL)
        os.close(slave)
        threading.Thread(target=self._read, args=(master,), daemon=True).start()

    def _read(self, fd):
        pending = b""
        while True:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                return
            if not chunk:
                return
            pending += chunk
            *whole, pending = pending.split(b"\n")
            self.lines.extend(line.decode("utf-8", "replace").rstrip("\r") for line in whole)

    def ready(self):
        return any("ORCA: Starting ATSPI registry." in line for line in self.lines)

    def said(self, since=0):
        """What Orca spoke, from its line `since` of the log on."""
        return [m.group(1).strip() for line in self.lines[since:] if (m := re.search(r"SPEECH OUTPUT: '(.*?)'(?:\{| |$)", line))]

    def mark(self):
        return len(self.lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--client", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the logs in the work folder")
    args = parser.parse_args()
    started = time.monotonic()

    work = tempfile.mkdtemp(prefix="orlune-orca-")
    procs = []
    orca = voice = None
    try:
        # Settings in memory: the desktop's own settings stay untouched.
        launcher = start_bus()
        procs.append(launcher)
        owned = ["--method", "org.freedesktop.DBus.Properties.Get", "org.a11y.Status", "IsEnabled"]
        assert wait_for(lambda: subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
             "--method", "org.freedesktop.DBus.NameHasOwner", "org.a11y.Bus"],
            capture_output=True, text=True).stdout.startswith("(true"), 20), "no accessibility bus"
        assert gdbus(*owned).returncode == 0
        # What GNOME's screen-reader switch does.
        for prop in ("IsEnabled", "ScreenReaderEnabled"):
            gdbus("--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", prop, "<true>")

        voice = Voice(work)
        procs.append(voice.proc)
        env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_DATA_HOME=os.path.join(work, "data"), XDG_CACHE_HOME=os.path.join(work, "cache"),
                   SPEECHD_ADDRESS="unix_socket:" + voice.socket, GSETTINGS_BACKEND="memory")
        orca = Orca(work, env)
        procs.append(orca.proc)

        demo = DemoWorld(args.demo, work, "--screen-reader", env=env)
        procs.append(demo.proc)
        sent_to_game = demo.texts

        # Orca takes a few seconds to start: the client starts meanwhile,
        # and the session begins once Orca listens.
        start_mark = orca.mark()
        client = Client(args.client, client_env(demo.url, work, base=env, ORLUNE_LOG="debug"), work)
        client_log = client.log_path
        procs.insert(0, client.proc)
        assert wait_for(orca.ready, 180), "Orca did not start:\n" + "\n".join(orca.lines[-50:])
        x_window = wait_for(lambda: xdotool("search", "--name", "^Orlune$").stdout.split(), 30)
        assert x_window, "no client window: " + client.log()
        print(f"Orca and the client ready after {time.monotonic() - started:.1f} s")

        def heard_by_orca(needle, since, timeout=15):
            found = wait_for(lambda: any(needle in s for s in orca.said(since)), timeout)
            assert found, f"Orca never said {needle!r}; it said: {orca.said(since)}"

        def heard(needle, timeout=15):
            assert wait_for(lambda: needle in voice.heard(), timeout), f"never heard {needle!r}: {voice.heard()}"

        def key(name):
            since = orca.mark()
            xdotool("key", name)
            return since

        # The window comes to the front: Orca presents the welcome button.
        xdotool("windowfocus", x_window[0])
        heard_by_orca("Entrer dans Orlune", start_mark, 30)

        # Entering the world: Orca announces the input field, without a
        # double space after its label; the game's question is heard once.
        since = key("Return")
        heard_by_orca("Saisie :", since)
        assert not any("Saisie :  " in s for s in orca.said(since)), orca.said(since)
        heard("Quel est votre nom, voyageur ?")

        # Typing: each character goes to Orca first, which echoes it.
        since = orca.mark()
        xdotool("type", "--delay", "60", "Lucie")
        heard_by_orca("L", since)
        assert wait_for(lambda: {"u", "c", "i", "e"} <= set(orca.said(since)), 10), orca.said(since)
        xdotool("key", "Return")
        heard("Mot de passe :")
        since = orca.mark()
        xdotool("type", "--delay", "60", "secret")
        xdotool("key", "Return")
        # Every key reached the world, and neither Orca, the voice nor the
        # client's log (its speech trace) ever held the letters.
        assert wait_for(lambda: demo.password_lengths() == [6], 15), demo.password_lengths()

        # The game: every text heard once and in order.
        heard(ROOM[1])
        record = voice.heard()
        texts = ["Quel est votre nom, voyageur ?", "Mot de passe :", "Bienvenue, Lucie !", ROOM[0], ROOM[1]]
        assert [record.count(t) for t in texts] == [1] * len(texts), record
        assert [record.index(t) for t in texts] == sorted(record.index(t) for t in texts), record
        echoed = orca.said(since)
        assert not [s for s in echoed if "secret" in s or s.strip() in set("secret")], echoed
        assert "secret" not in record and "secret" not in client.log(), "the password was spoken or logged"

        # A burst of texts, then an urgent one: the urgent text cuts off what
        # the client was still saying and is heard at once.
        xdotool("type", "--delay", "20", "rafale")
        xdotool("key", "Return")
        heard("Rafale 001")
        xdotool("type", "--delay", "20", "urgence")
        xdotool("key", "Return")
        heard(URGENT, 20)
        time.sleep(0.5)
        record = voice.heard()
        assert record.count(URGENT) == 1, record
        assert record.count("Rafale ") < 200 and record.rindex("Rafale ") < record.index(URGENT), record

        # The journal window: Orca says its title, then reads the line the
        # caret moves to.
        since = key("F6")
        heard_by_orca("Journal — F6 ou Échap pour revenir à la saisie", since)
        # One Up reads the burst's last line (the caret is placed at the end
        # of the urgent line once the window shows), then Down reads the
        # urgent line again.
        since = key("Up")
        assert wait_for(lambda: any("Rafale 200/200" in said for said in orca.said(since)), 10), \
            f"Orca did not read the line above: {orca.said()[-6:]}"
        since = key("Down")
        heard_by_orca(URGENT, since)
        since = key("Escape")
        heard_by_orca("Saisie :", since)

        # Orca's own keypad command (say all) stays with Orca: nothing of
        # it reaches the input line or the game.
        before = len(sent_to_game())
        key("KP_Add")
        taken = r"touche \+ pressée en [0-9.]+ ms, prise par le lecteur d'écran"
        assert wait_for(lambda: re.search(taken, open(client_log).read()), 10), "Orca did not take the keypad key"
        xdotool("type", "--delay", "20", "regarder")
        xdotool("key", "Return")
        assert wait_for(lambda: sent_to_game()[before:], 10), "nothing reached the game"
        time.sleep(0.3)
        assert sent_to_game()[before:] == ["regarder"], sent_to_game()[before:]

        print(f"session played in {time.monotonic() - started:.1f} s")
        latencies = [float(m.group(1)) for line in open(client_log) if (m := re.search(r"touche .* en ([0-9.]+) ms", line))]
        if latencies:
            latencies.sort()
            print(f"keys through the screen reader: {len(latencies)}, median {latencies[len(latencies) // 2]:.2f} ms, "
                  f"slowest {latencies[-1]:.2f} ms")
        return 0
    except AssertionError:
        if orca:
            print("Orca said:\n  " + "\n  ".join(orca.said()), file=sys.stderr)
        if voice:
            print("Heard: " + voice.heard(), file=sys.stderr)
        raise
    finally:
        for proc in procs:
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        if args.keep:
            if orca:
                with open(os.path.join(work, "orca-debug.out"), "w") as f:
                    f.write("\n".join(orca.lines))
            print("kept", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
