"""A blind player's session, read only through the accessibility tree.

Under dbus-run-session and xvfb-run: the accessibility bus, the demo world
(screen-reader theme, no ambient ticks) and the client. The player uses the
keyboard only and hears only what AT-SPI tells a screen reader: the welcome
screen read in full, the game entered, a login with the masked password,
commands whose replies are heard once and in order while the input line
keeps the focus, an alarm, the review keys, the world facts key, the journal
window, another window taking the keyboard and giving it back, and /unlog
back to the welcome screen.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from atspi_bus import children, open_registry, pump, start_bus, wait_for, script_args, walk  # noqa: E402
from gui_session import Client, DemoWorld, client_env, stop_process  # noqa: E402

# Another program's window, to take the keyboard away from the client's.
OTHER_WINDOW = ("import gi; gi.require_version('Gtk', '3.0'); from gi.repository import Gtk; "
                "w = Gtk.Window(title='Autre fenêtre'); w.show_all(); Gtk.main()")


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True, timeout=20)


def type_text(text):
    """Types the text; each line feed is the Enter key, pressed at once
    between the letters around it."""
    for i, part in enumerate(text.split("\n")):
        if i:
            subprocess.run(["xdotool", "key", "Return"], check=True, timeout=20)
        if part:
            subprocess.run(["xdotool", "type", "--delay", "40", part], check=True, timeout=20)


class Ears:
    """What a screen reader following the window is told, in order."""

    def __init__(self, pyatspi):
        self.pyatspi = pyatspi
        self.events = []
        pyatspi.Registry.registerEventListener(
            self.on_event, "object:state-changed:focused", "object:state-changed:expanded", "object:announcement",
            "object:text-changed", "window:activate", "window:deactivate")

    def on_event(self, event):
        try:
            source = event.source
            self.events.append((event.type, source.getRole(), source.name, event.any_data, event.detail1,
                                event.detail2, dict(a.split(":", 1) for a in source.getAttributes())))
        except Exception as e:  # a node gone meanwhile
            self.events.append((event.type, None, None, None, 0, 0, {"gone": str(e)}))

    def mark(self):
        return len(self.events)

    def heard(self, since=0, politeness=None):
        """Live-region announcements since a mark."""
        return [e[3] for e in self.events[since:] if e[0].startswith("object:announcement")
                and (politeness is None or e[6].get("container-live") == politeness)]

    def focus_gained(self, since=0):
        return [(e[1], e[2]) for e in self.events[since:]
                if e[0].startswith("object:state-changed:focused") and e[4] == 1]

    def focus_events(self, since=0):
        return [(e[1], e[2], e[4]) for e in self.events[since:] if e[0].startswith("object:state-changed:focused")]

    def window_events(self, since=0):
        """The client's window going and coming back, in order."""
        return [e[0].split(":")[1] for e in self.events[since:] if e[0].startswith("window:") and e[2] == "Orlune"]

    def text_changes(self, role, since=0):
        return [(e[0].split(":")[-1], e[4], e[3]) for e in self.events[since:]
                if e[0].startswith("object:text-changed") and e[1] == role]


def main():
    args = script_args()
    started = time.monotonic()

    work = tempfile.mkdtemp(prefix="orlune-session-")
    launcher = start_bus()
    demo = client = None
    try:
        pyatspi, desktop = open_registry()
        ears = Ears(pyatspi)
        ENTRY, PASSWORD, BUTTON, LABEL, TEXT = (pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
                                                pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LABEL, pyatspi.ROLE_TEXT)

        demo = DemoWorld(args.demo, work, "--screen-reader", "--tick", "3600")
        # The player's last run left the window wide enough for the news.
        store = os.path.join(work, "data", "Orlune", "settings.json")
        os.makedirs(os.path.dirname(store))
        with open(store, "w", encoding="utf-8") as f:
            json.dump({"window": json.dumps({"x": 20, "y": 20, "width": 1200, "height": 760})}, f)
        # Its speech trace in the log too, which must never hold the password.
        client = Client(args.client, client_env(demo.url, work, ORLUNE_LOG="debug"), work)
        log = client.log

        app = wait_for(lambda: next((a for a in children(desktop) if a.name == "Orlune"), None), 60)
        assert app is not None, "the client never showed on the accessibility bus: " + log()
        window = wait_for(lambda: next((a for a in walk(app) if a.getRole() == pyatspi.ROLE_FRAME), None), 10)

        def nodes(role=None):
            return [a for a in walk(window) if role is None or a.getRole() == role]

        def node(role, name_start):
            return next((a for a in nodes(role) if (a.name or "").startswith(name_start)), None)

        def text_of(acc):
            return acc.queryText().getText(0, -1)

        def focused():
            """The focused node: its role and name, or the start of its text."""
            for acc in nodes():
                try:
                    if acc.getState().contains(pyatspi.STATE_FOCUSED):
                        return acc.getRole(), acc.name or text_of(acc)[:20]
                except Exception:  # gone meanwhile
                    continue
            return None

        x_window = wait_for(lambda: subprocess.run(["xdotool", "search", "--name", "^Orlune"], capture_output=True,
                                                   text=True).stdout.split(), 10)
        assert x_window, "no X window"
        subprocess.run(["xdotool", "windowfocus", x_window[0]], timeout=20)

        # -- The welcome screen. The greeting is heard once the server is
        # online, and the keyboard lands on the big button.
        assert wait_for(lambda: ears.heard(0, "polite"), 20), f"no greeting: {ears.events}"
        assert ears.heard(0, "polite")[0] == \
            "Bienvenue dans Orlune. Serveur en ligne. Appuyez sur Entrée pour entrer dans Orlune.", ears.heard()
        assert wait_for(lambda: focused() == (BUTTON, "Entrer dans Orlune"), 30), focused()
        assert node(LABEL, "● Serveur en ligne"), [(a.getRole(), a.name) for a in nodes()]
        # The introduction: read-only text, read line by line and word by word.
        intro = [a for a in nodes(TEXT) if "Orlune" in text_of(a) and "portuaire" in text_of(a)]
        assert intro, [(a.getRole(), a.name) for a in nodes()]
        intro = intro[0]
        assert intro.getState().contains(pyatspi.STATE_READ_ONLY)
        first = text_of(intro)
        line = intro.queryText().getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_LINE_START)[0]
        assert line.startswith("Bienvenue à Orlune") and len(line) < len(first), line
        assert intro.queryText().getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_WORD_START)[0] == "Bienvenue "

        # Tab walks every control in order; the legal notice opens with Space.
        toggle = node(BUTTON, "Mentions légales")
        assert toggle is not None, [(a.getRole(), a.name) for a in nodes()]
        assert not any("hébergé" in text_of(a) for a in nodes(TEXT))
        seen = []
        for _ in range(40):
            key("Tab")
            now = wait_for(lambda: focused() if focused() != (seen[-1] if seen else None) else None, 5)
            assert now, f"Tab moved nothing after {seen}"
            seen.append(now)
            if now == (BUTTON, "Mentions légales"):
                break
        assert (BUTTON, "Mentions légales") in seen, seen
        mark = ears.mark()
        key("space")
        # The toggle tells a screen reader it opened.
        assert wait_for(lambda: any(e[0].startswith("object:state-changed:expanded") and e[2] == "Mentions légales"
                                    and e[4] == 1 for e in ears.events[mark:]), 10), ears.events[mark:]
        legal = wait_for(lambda: [a for a in nodes(TEXT) if "gratuit" in text_of(a) or "hébergé" in text_of(a)], 10)
        assert legal, [(a.getRole(), text_of(a)[:30]) for a in nodes(TEXT)]
        assert legal[0].getState().contains(pyatspi.STATE_READ_ONLY)

        # The news: a heading, the range, three paging buttons and the
        # articles. "‹ précédents" pages back, from the keyboard.
        assert node(LABEL, "Journal de bord")
        assert wait_for(lambda: node(LABEL, "1–10 sur 30"), 10), [(a.getRole(), a.name) for a in nodes(LABEL)]
        for name in ("‹ précédents", "suivants ›", "»"):
            assert node(BUTTON, name), (name, [(a.getRole(), a.name) for a in nodes(BUTTON)])
        assert any("(n° 30)" in (a.name or "") + text_of(a) for a in nodes(TEXT) + nodes(LABEL))
        for _ in range(40):
            if focused() == (BUTTON, "‹ précédents"):
                break
            before = focused()
            key("Tab")
            wait_for(lambda: focused() != before, 5)
        assert focused() == (BUTTON, "‹ précédents"), focused()
        news_mark = ears.mark()
        key("Return")
        assert wait_for(lambda: node(LABEL, "11–20 sur 30"), 10), [(a.getRole(), a.name) for a in nodes(LABEL)]
        # The page turned is heard: its range, then its first title.
        assert wait_for(lambda: any(t.startswith("Articles 11 à 20 sur 30. ") for t in ears.heard(news_mark)), 10), \
            ears.heard(news_mark)

        # Back to the big button (Shift+Tab) and into the game.
        for _ in range(60):
            if focused() == (BUTTON, "Entrer dans Orlune"):
                break
            before = focused()
            key("shift+Tab")
            wait_for(lambda: focused() != before, 5)
        assert focused() == (BUTTON, "Entrer dans Orlune"), focused()
        mark = ears.mark()
        key("Return")
        field_name = "Saisie"
        assert wait_for(lambda: any(r == ENTRY and (n or "").startswith(field_name)
                                    for r, n in ears.focus_gained(mark)), 20), ears.events[mark:]
        assert wait_for(lambda: any("Quel est votre nom" in t for t in ears.heard(mark)), 20), ears.heard(mark)

        # -- Login: the name, then the masked password, whose field is a
        # password field and never shows what is typed.
        type_text("Lucie")
        field = node(ENTRY, field_name)
        assert wait_for(lambda: text_of(field) == "Lucie", 10), (text_of(field), focused())
        key("Return")
        assert wait_for(lambda: any("Mot de passe" in t for t in ears.heard(mark)), 20), ears.heard(mark)
        assert wait_for(lambda: any(r == PASSWORD for r, _ in ears.focus_gained(mark)), 10), ears.events[mark:]
        secret = node(PASSWORD, field_name)
        type_text("secret")
        pump(0.3)
        assert text_of(secret) == ""
        mark = ears.mark()
        key("Return")
        assert wait_for(lambda: any("Bienvenue, Lucie" in t for t in ears.heard(mark)), 20), ears.heard(mark)
        # Every key reached the world; nothing heard ever held the letters.
        assert wait_for(lambda: demo.password_lengths() == [6], 10), demo.password_lengths()
        assert not [t for t in ears.heard(0) if "secret" in (t or "")], ears.heard(0)
        assert "secret" not in client.log()
        assert wait_for(lambda: any(r == ENTRY for r, _ in ears.focus_gained(mark)), 10), ears.events[mark:]
        field = node(ENTRY, field_name)
        pump(0.5)

        # -- Commands. The field keeps the focus all along: no focus event
        # at all. Each key is echoed as the one character it added; sending
        # says the whole line went.
        mark = ears.mark()
        type_text("ecouter")
        assert wait_for(lambda: text_of(field) == "ecouter", 10), text_of(field)
        pump(0.3)
        assert ears.text_changes(ENTRY, mark) == [("insert", i, c) for i, c in enumerate("ecouter")], \
            ears.events[mark:]
        key("Return")
        assert wait_for(lambda: "Vous entendez le vent siffler entre les toits." in ears.heard(mark), 10), \
            ears.heard(mark)
        assert wait_for(lambda: text_of(field) == "", 5)
        assert ears.text_changes(ENTRY, mark)[-1] == ("delete", 0, "ecouter"), ears.text_changes(ENTRY, mark)

        # Typed at once after Enter, nothing is lost; ArrowUp at once after
        # Enter recalls the line just sent.
        type_text("regarder\nsud")
        assert wait_for(lambda: text_of(field) == "sud", 10), text_of(field)
        key("ctrl+a", "BackSpace")
        assert wait_for(lambda: text_of(field) == "", 5), text_of(field)
        type_text("dire bonjour\n")
        key("Up")
        assert wait_for(lambda: text_of(field) == "dire bonjour", 10), text_of(field)
        key("ctrl+a", "BackSpace")
        pump(1.0)
        replies = ears.heard(mark, "polite")
        assert replies.count("Vous entendez le vent siffler entre les toits.") == 1, replies
        assert any("bonjour" in t for t in replies), replies

        # An alarm is heard at once, once: its title, its message and the
        # way to its stop button. Escape takes the keyboard to the button,
        # Enter stops the alarm, and the input line has the keyboard again.
        alarm_mark = ears.mark()
        type_text("alarme\n")
        alarm = ("Alerte au beffroi\nLes cloches sonnent : des créatures franchissent les portails !\n"
                 "Échap puis Entrée pour l'arrêter.")
        assert wait_for(lambda: alarm in ears.heard(alarm_mark, "assertive"), 10), ears.heard(alarm_mark)
        pump(1.0)
        assert ears.heard(alarm_mark).count(alarm) == 1, ears.heard(alarm_mark)
        assert ears.focus_events(mark) == [], f"the alarm took the focus: {ears.focus_events(mark)}"
        assert node(pyatspi.ROLE_PANEL, "Alerte au beffroi") is not None, "no alarm banner in the tree"
        key("Escape")
        assert wait_for(lambda: (BUTTON, "Arrêter l'alarme") in ears.focus_gained(alarm_mark), 10), \
            ears.events[alarm_mark:]
        key("Return")
        stops = lambda: [t for t in demo.texts() if "alarm_stop" in t]  # noqa: E731
        assert wait_for(lambda: stops() == ['&REQ{"op":"alarm_stop"}'], 10), demo.texts()
        assert wait_for(lambda: ears.focus_gained(alarm_mark)[-1][0] == ENTRY, 10), ears.focus_gained(alarm_mark)
        pump(0.5)
        assert node(pyatspi.ROLE_PANEL, "Alerte au beffroi") is None, "the banner stayed in the tree"
        assert ears.heard(alarm_mark).count(alarm) == 1, ears.heard(alarm_mark)
        mark = ears.mark()

        # The review keys read the last lines again, interrupting.
        review_mark = ears.mark()
        key("alt+Up")
        assert wait_for(lambda: ears.heard(review_mark, "assertive"), 10), ears.events[review_mark:]
        key("alt+Up", "alt+End")
        pump(0.5)
        assert len(ears.heard(review_mark, "assertive")) == 3, ears.heard(review_mark)
        assert ears.focus_events(mark) == [], f"the input line lost the focus: {ears.focus_events(mark)}"

        # F2: the top bar, which this theme does not draw, heard at once.
        facts_mark = ears.mark()
        key("F2")
        assert wait_for(lambda: any(t.startswith("En ligne : ") and "\nHeure locale : " in t
                                    for t in ears.heard(facts_mark, "assertive")), 10), ears.heard(facts_mark)

        # -- The journal window takes the focus and gives it back.
        mark = ears.mark()
        key("F6")
        assert wait_for(lambda: (TEXT, "Journal des messages") in ears.focus_gained(mark), 10), ears.events[mark:]
        journal = node(TEXT, "Journal des messages")
        assert "Vous entendez le vent" in text_of(journal)
        key("Escape")
        assert wait_for(lambda: ears.focus_gained(mark)[-1][0] == ENTRY, 10), ears.focus_gained(mark)

        # -- Another window takes the keyboard and gives it back: the window
        # tells it went and came back, and the field is presented again.
        other = subprocess.Popen(["/usr/bin/python3", "-c", OTHER_WINDOW], env=dict(os.environ, NO_AT_BRIDGE="1"),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            other_window = wait_for(lambda: subprocess.run(["xdotool", "search", "--name", "^Autre fenêtre$"],
                                                           capture_output=True, text=True).stdout.split(), 20)
            assert other_window, "the other window did not appear"
            mark = ears.mark()
            subprocess.run(["xdotool", "windowfocus", other_window[0]], timeout=20)
            assert wait_for(lambda: ears.window_events(mark) == ["deactivate"], 10), ears.events[mark:]
            mark = ears.mark()
            subprocess.run(["xdotool", "windowfocus", x_window[0]], timeout=20)
            assert wait_for(lambda: ears.window_events(mark) == ["activate"], 10), ears.events[mark:]
            assert wait_for(lambda: any(r == ENTRY for r, _ in ears.focus_gained(mark)), 10), ears.events[mark:]
        finally:
            other.terminate()
            other.wait(timeout=10)

        # -- /unlog: back to the welcome screen, greeted again, on the button.
        mark = ears.mark()
        type_text("/unlog\n")
        # While the client reconnects the same button offers to retry; it
        # keeps the focus and takes its name back once the server answers.
        assert wait_for(lambda: any(r == BUTTON for r, _ in ears.focus_gained(mark)), 20), ears.events[mark:]
        assert wait_for(lambda: focused() == (BUTTON, "Entrer dans Orlune"), 20), focused()
        assert wait_for(lambda: any(t.startswith("Bienvenue dans Orlune.") for t in ears.heard(mark)), 20), \
            ears.heard(mark)

        assert client.close() == 0, "the client did not close cleanly: " + log()
        print(f"session played in {time.monotonic() - started:.1f} s")
        return 0
    finally:
        if client:
            client.stop()
        if demo:
            demo.stop()
        stop_process(launcher)


if __name__ == "__main__":
    sys.exit(main())
