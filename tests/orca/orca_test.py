"""A blind player's session with Orca, the Linux screen reader, started
plainly: no desktop, no screen-reader setting on the accessibility bus.

Run under dbus-run-session and xvfb-run. Starts the accessibility bus, a
private Speech Dispatcher whose voice writes each message it speaks to a file
(taking about a second per 300 characters, as a voice would), Orca with its
debug log, the demo world and the client, then plays the steps of the table in
main().

Orca's debug log is the record of what Orca said; the voice's file is the
record of what was heard. Every game text is spoken by Orca itself, as a
notice of the window: once, cut by its stop key and by any key.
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
from atspi_bus import children, start_bus, walk  # noqa: E402
from gui_session import Client, DemoWorld, client_env, wait_for, xdotool  # noqa: E402

SPEECHD_MODULES = "/usr/lib/speech-dispatcher-modules"
URGENT = "Urgence : un portail s'effondre sur la place !"
PASSWORD = "secret"
# What "alarme 3" raises, all at once.
ALARMS = [
    "Les cloches sonnent : des créatures franchissent les portails !",
    "Les entrepôts des quais brûlent, la garde demande des seaux.",
    "L'eau monte sur la place des Portails, gagnez les hauteurs.",
]
ROOM = [
    "Place des Portails",
    "Une vaste place pavée entoure une fontaine de pierre bleue. Trois grands portails de lumière y "
    "bourdonnent doucement, ouverts sur des terres lointaines.",
]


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
            # The message is written when it starts; the voice then takes
            # about a second per 300 characters, so a long text is cut while
            # it is being spoken.
            f.write('GenericExecuteSynth "printf \'%%s\\\\n\' \\\'$DATA\\\' | paste -sd \' \' >> %s'
                    ' && sleep $(printf %%s \\\'$DATA\\\' | wc -c | awk \'{print 0.05 + $1 / 300}\')"\n'
                    % self.spoken)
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
        self.times = []  # when each line was read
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
            now = time.monotonic()
            for line in whole:
                self.lines.append(line.decode("utf-8", "replace").rstrip("\r"))
                self.times.append(now)

    def ready(self):
        return any("ORCA: Starting ATSPI registry." in line for line in self.lines)

    def said(self, since=0, timed=False):
        """What Orca spoke, from its line `since` of the log on; a text of
        several lines spans several lines of the log. With timed, (time read,
        text) pairs."""
        out = []
        lines = self.lines[since:]
        for i, line in enumerate(lines):
            if "SPEECH OUTPUT: '" not in line:
                continue
            text = line.split("SPEECH OUTPUT: '", 1)[1]
            j = i
            while not re.search(r"'(?:\{| |$)", text) and j + 1 < len(lines):
                j += 1
                text += "\n" + lines[j]
            m = re.match(r"(.*?)'(?:\{| |$)", text, re.S)
            said = (m.group(1) if m else text).strip()
            out.append((self.times[since + i], said) if timed else said)
        return out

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
        # Orca started plainly: the bus's screen-reader status stays off.
        launcher = start_bus()
        procs.append(launcher)
        assert wait_for(lambda: subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
             "--method", "org.freedesktop.DBus.NameHasOwner", "org.a11y.Bus"],
            capture_output=True, text=True).stdout.startswith("(true"), 20), "no accessibility bus"

        voice = Voice(work)
        procs.append(voice.proc)
        env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_DATA_HOME=os.path.join(work, "data"), XDG_CACHE_HOME=os.path.join(work, "cache"),
                   SPEECHD_ADDRESS="unix_socket:" + voice.socket, GSETTINGS_BACKEND="memory")
        orca = Orca(work, env)
        procs.append(orca.proc)
        demo = DemoWorld(args.demo, work, "--screen-reader", env=env)
        procs.append(demo.proc)

        # Orca takes a few seconds to start: the client starts meanwhile.
        start_mark = orca.mark()
        client = Client(args.client, client_env(demo.url, work, base=env, ORLUNE_LOG="debug"), work)
        procs.insert(0, client.proc)
        assert wait_for(orca.ready, 180), "Orca did not start:\n" + "\n".join(orca.lines[-50:])
        x_window = wait_for(lambda: xdotool("search", "--name", "^Orlune$").stdout.split(), 30)
        assert x_window, "no client window: " + client.log()
        print(f"Orca and the client ready after {time.monotonic() - started:.1f} s")

        figures = {"latencies": [], "from_enter": [], "heard": 0}

        def orca_said(needle, since, timeout=15):
            """The time Orca spoke a text holding needle, from a mark on."""
            found = wait_for(lambda: [t for t, said in orca.said(since, timed=True) if needle in said], timeout)
            assert found, f"Orca never said {needle!r}; it said: {orca.said(since)}"
            return found[0]

        def orca_count(needle, since=0):
            return sum(1 for said in orca.said(since) if needle in said)

        def ascii(text):
            # The recording voice writes in its own encoding: compare letters
            # outside ASCII away.
            return re.sub(r"\s+", " ", re.sub(r"[^\x20-\x7e]+", " ", text))

        def heard(needle, timeout=15):
            assert wait_for(lambda: ascii(needle) in ascii(voice.heard()), timeout), \
                f"never heard {needle!r}: {voice.heard()[-400:]}"

        def key(name):
            since = orca.mark()
            xdotool("key", name)
            return since

        def command(line):
            """Types a line and Enter; the mark and time of Enter."""
            xdotool("type", "--delay", "40", line)
            since = orca.mark()
            sent = time.monotonic()
            xdotool("key", "Return")
            return since, sent

        def enter_seen(since):
            """When Orca had the Enter key: under load Orca itself takes up
            to half a second per key."""
            got = wait_for(lambda: next((orca.times[since + i] for i, line in enumerate(orca.lines[since:])
                                         if "keyval_name=(Return)" in line), None), 15)
            assert got, "Orca never had the Enter key"
            return got

        def replied(line, reply):
            """A command's reply is spoken by Orca, once, and its latency kept."""
            since, sent = command(line)
            at = orca_said(reply, since)
            figures["from_enter"].append(at - enter_seen(since))
            time.sleep(0.5)
            assert orca_count(reply, since) == 1, orca.said(since)
            figures["latencies"].append(at - sent)
            figures["heard"] += 1

        def welcome():
            xdotool("windowfocus", x_window[0])
            orca_said("Entrer dans Orlune", start_mark, 30)

        def log_in():
            since = key("Return")
            orca_said("Saisie :", since)
            orca_said("Quel est votre nom, voyageur ?", since)
            since, _ = command("Lucie")
            orca_said("Mot de passe :", since)
            typing = orca.mark()
            xdotool("type", "--delay", "60", PASSWORD)
            time.sleep(0.5)
            # Orca echoes no letter of the masked field; the tree shows none.
            echoed = [said for said in orca.said(typing) if said in set(PASSWORD)]
            assert not echoed, f"Orca echoed the password: {orca.said(typing)}"
            assert PASSWORD not in tree_texts(), "the password is in the accessibility tree"
            since = key("Return")
            # Every key of the password reached the world.
            assert wait_for(lambda: demo.password_lengths() == [len(PASSWORD)], 15), demo.password_lengths()
            orca_said("Bienvenue, Lucie !", since)
            orca_said(ROOM[1], since)

        def three_commands():
            replied("dire un", "Vous dites : « un »")
            replied("dire deux", "Vous dites : « deux »")
            replied("regarder", ROOM[0])

        def ctrl_stops_a_long_text():
            # The help takes several seconds to say; Ctrl cuts it at once.
            since, _ = command("aide")
            orca_said("Commandes du monde de démonstration", since)
            heard("Commandes du monde de démonstration")
            time.sleep(0.3)
            before = voice.heard()
            cut = key("Control_L")
            assert wait_for(lambda: any("Interrupting presentation" in line for line in orca.lines[cut:]), 5), \
                "Orca did not stop its speech on Ctrl"
            time.sleep(2.0)
            # Orca names the key it echoes; nothing more of the help is heard.
            after = ascii(voice.heard())[len(ascii(before)):]
            assert "confidentialite" not in after and "Se d placer" not in after, f"the help went on after Ctrl: {after}"

        def burst_cut_by_a_key():
            since, sent = command("rafale")
            first = orca_said("Rafale 001/200", since)
            heard("Rafale 001/200")
            # Minutes of speech, unless cut.
            time.sleep(2.0)
            figures["burst_before_key"] = time.monotonic() - first
            xdotool("key", "Control_L")
            since, sent = command("dire quatre")
            reply = "Vous dites : « quatre »"
            # The reply is timed from the moment Orca had the Enter key.
            got_enter = enter_seen(since)
            spoken = orca_said(reply, since)
            heard(reply)
            # The reply's entry joins a full journal: the screen reader hears
            # of one node added, not of every entry renamed.
            time.sleep(0.5)
            renamed = sum(1 for line in orca.lines[since:]
                          if "EVENT MANAGER: object:property-change:accessible-name for" in line)
            assert renamed < 10, f"the reply's journal entry renamed {renamed} nodes"
            figures["burst_reply"] = spoken - got_enter
            figures["burst_reply_from_typing"] = spoken - sent
            print(f"burst spoken {figures['burst_before_key']:.1f} s before the key; the next reply spoken "
                  f"{figures['burst_reply']:.2f} s after Orca had Enter ({figures['burst_reply_from_typing']:.2f} s "
                  "after it was typed)")
            # Heard within two seconds: the burst left Orca nothing to work
            # through, and the reply's own entry in the journal adds one node
            # rather than renaming the hundred before it.
            assert figures["burst_reply"] <= 2.0, f"the reply waited behind the burst: {voice.heard()[-300:]}"
            after = ascii(voice.heard()).split(ascii(reply), 1)[1]
            assert "Rafale" not in after, f"the burst went on after the key: {after[:300]}"
            figures["heard"] += 1

        def urgent_text():
            since, sent = command("urgence")
            orca_said(URGENT, since)
            time.sleep(0.5)
            assert orca_count(URGENT, since) == 1, orca.said(since)
            heard(URGENT)
            figures["heard"] += 1

        def three_alarms():
            since, _ = command("alarme 3")
            for message in ALARMS:
                orca_said(message, since)
                heard(message, 20)
            time.sleep(0.5)
            assert [orca_count(m, since) for m in ALARMS] == [1, 1, 1], orca.said(since)
            figures["heard"] += 3
            key("Escape")
            key("Return")  # stops the alarms from the banner
            time.sleep(0.5)

        def journal_window():
            since = key("F6")
            orca_said("Journal — F6 ou Échap pour revenir à la saisie", since)
            since = key("Escape")
            orca_said("Saisie :", since)

        def insert_f_reads_a_colour():
            # The help's title is drawn in its own colour: found in the journal
            # window, Orca's "read attributes" names it.
            since = key("F6")
            orca_said("Journal des messages", since)
            since = key("ctrl+f")
            orca_said("Rechercher dans le journal", since)
            xdotool("type", "--delay", "40", "Commandes du monde")
            since = key("Return")
            orca_said("Commandes du monde de démonstration", since)
            since = key("Escape")
            orca_said("Journal des messages", since)
            since = key("Insert+f")
            orca_said("foreground color: medium aquamarine", since)
            since = key("Escape")
            orca_said("Saisie :", since)

        def keypad_stays_with_orca():
            before = len(demo.typed())
            key("KP_Add")
            taken = r"touche caractère pressée en [0-9.]+ ms, prise par le lecteur d'écran"
            assert wait_for(lambda: re.search(taken, client.log()), 10), "Orca did not take the keypad key"
            since, _ = command("regarder")
            assert wait_for(lambda: demo.typed()[before:], 10), "nothing reached the game"
            time.sleep(0.3)
            assert demo.typed()[before:] == ["regarder"], demo.typed()[before:]

        def tree_texts():
            import pyatspi  # once the accessibility bus is up
            desktop = pyatspi.Registry.getDesktop(0)
            app = next((a for a in children(desktop) if a is not None and a.name == "Orlune"), None)
            texts = []
            for acc in walk(app) if app else []:
                try:
                    texts.append(acc.name or "")
                    texts.append(acc.queryText().getText(0, -1))
                except Exception:
                    pass
            return "\n".join(texts)

        steps = [
            ("welcome", welcome),
            ("log in, the password nowhere", log_in),
            ("three commands, each heard once", three_commands),
            ("Ctrl stops a long text", ctrl_stops_a_long_text),
            ("a burst cut by a key", burst_cut_by_a_key),
            ("an urgent text", urgent_text),
            ("the journal window", journal_window),
            ("Insert+F reads a colour", insert_f_reads_a_colour),
            ("the keypad stays with Orca", keypad_stays_with_orca),
            ("three alarms at once", three_alarms),
        ]
        for name, step in steps:
            at = time.monotonic()
            step()
            print(f"{name}: {time.monotonic() - at:.1f} s")

        # The password reaches no log and no speech: no key is logged by the
        # character it types, whatever the level.
        assert PASSWORD not in client.log(), "the password is in the client's log"
        named = re.findall(r"touche (\S) (?:pressée|relâchée)", client.log())
        assert not named, f"keys logged by their character: {named}"
        assert not [s for s in orca.said() if PASSWORD in s], "Orca said the password"
        assert PASSWORD not in voice.heard(), "the password was heard"

        lat = sorted(figures["latencies"])
        orca_lat = sorted(figures["from_enter"])
        print(f"session played in {time.monotonic() - started:.1f} s")
        print(f"texts heard through Orca: {figures['heard']}, each once; command latency median "
              f"{lat[len(lat) // 2]:.2f} s, max {lat[-1]:.2f} s from Enter typed (median {orca_lat[len(orca_lat) // 2]:.2f} s, "
              f"max {orca_lat[-1]:.2f} s from Orca having it); burst spoken {figures['burst_before_key']:.1f} s before "
              f"the key, next reply heard {figures['burst_reply']:.2f} s after Enter")
        return 0
    except AssertionError:
        if orca:
            print("Orca said:\n  " + "\n  ".join(orca.said()[-80:]), file=sys.stderr)
        if voice:
            print("Heard: " + voice.heard()[-3000:], file=sys.stderr)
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
