"""A book and alarms, played through the accessibility tree alone.

Under dbus-run-session and xvfb-run: the accessibility bus, the demo world
(screen-reader theme, no ambient ticks) and the client. A book arrives while
the player is still typing: the letters reach the input line, then the book
takes the keyboard and says how to leave it and come back. F7 leaves from
the book's text and comes back to it. Three alarms arrive while the player
reads: all three are heard; Escape then Enter, as the alarm says, stops them
from inside the book, which stays open with the keyboard back in its text,
and the line waiting in the input line is not sent. The alarms are in the
review list.
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_bus import children, open_registry, pump, start_bus, wait_for, script_args, walk  # noqa: E402
from gui_session import Client, DemoWorld, client_env, stop_process, xdotool  # noqa: E402
from session_test import Ears, key, type_text  # noqa: E402

BOOK_SAID = ("Livre ouvert : Chroniques d'Orlune. F7 ou Échap pour revenir à la saisie, "
             "F7 pour y retourner.")
FIRST_CHAPTER = "I. La cité des portails"
ALARMS = [("Alerte au beffroi", "Les cloches sonnent : des créatures franchissent les portails !"),
          ("Incendie au port", "Les entrepôts des quais brûlent, la garde demande des seaux."),
          ("Marée haute", "L'eau monte sur la place des Portails, gagnez les hauteurs.")]


def main():
    args = script_args()
    started = time.monotonic()

    work = tempfile.mkdtemp(prefix="orlune-book-alarm-")
    launcher = start_bus()
    demo = client = None
    try:
        pyatspi, desktop = open_registry()
        ears = Ears(pyatspi)
        ENTRY, BUTTON, TEXT, ITEM, PANEL = (pyatspi.ROLE_ENTRY, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TEXT,
                                            pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_PANEL)

        demo = DemoWorld(args.demo, work, "--screen-reader", "--tick", "3600")
        client = Client(args.client, client_env(demo.url, work), work)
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
            for acc in nodes():
                try:
                    if acc.getState().contains(pyatspi.STATE_FOCUSED):
                        return acc.getRole(), acc.name
                except Exception:  # gone meanwhile
                    continue
            return None

        def line():
            field = node(ENTRY, "Saisie")
            return text_of(field) if field else None

        x_window = wait_for(lambda: xdotool("search", "--name", "^Orlune").stdout.split(), 10)
        assert x_window, "no X window"
        xdotool("windowfocus", x_window[0])

        # -- Into the game.
        assert wait_for(lambda: focused() == (BUTTON, "Entrer dans Orlune"), 30), focused()
        mark = ears.mark()
        key("Return")
        assert wait_for(lambda: any("Quel est votre nom" in t for t in ears.heard(mark)), 20), ears.heard(mark)
        assert wait_for(lambda: focused() and focused()[0] == ENTRY, 10), focused()
        type_text("Lucie\n")
        assert wait_for(lambda: any("Mot de passe" in t for t in ears.heard(mark)), 20), ears.heard(mark)
        pump(0.5)
        type_text("secret\n")
        assert wait_for(lambda: any("Bienvenue, Lucie" in t for t in ears.heard(mark)), 20), ears.heard(mark)
        pump(0.5)

        # -- A book arrives while the next command is being typed: the
        # letters reach the input line, in order, then the book takes the
        # keyboard and says how to leave it and come back.
        mark = ears.mark()
        type_text("livre\nnord")
        assert wait_for(lambda: (ITEM, FIRST_CHAPTER) in ears.focus_gained(mark), 10), ears.events[mark:]
        assert line() == "nord", f"the letters typed as the book came: {line()!r}"
        assert wait_for(lambda: BOOK_SAID in ears.heard(mark, "polite"), 10), ears.heard(mark)

        # -- F7 leaves from the book's text and comes back to it.
        mark = ears.mark()
        key("Tab")
        assert wait_for(lambda: (TEXT, FIRST_CHAPTER) in ears.focus_gained(mark), 10), ears.events[mark:]
        mark = ears.mark()
        key("F7")
        assert wait_for(lambda: any(r == ENTRY for r, _ in ears.focus_gained(mark)), 10), ears.events[mark:]
        mark = ears.mark()
        key("F7")
        assert wait_for(lambda: (TEXT, FIRST_CHAPTER) in ears.focus_gained(mark), 10), ears.events[mark:]

        # -- Escape goes back to the input line; F7 opens the same book.
        mark = ears.mark()
        key("Escape")
        assert wait_for(lambda: any(r == ENTRY for r, _ in ears.focus_gained(mark)), 10), ears.events[mark:]
        assert wait_for(lambda: node(PANEL, "Chroniques d'Orlune") is None, 5), "the reader stayed shown"
        mark = ears.mark()
        key("F7")
        assert wait_for(lambda: (TEXT, FIRST_CHAPTER) in ears.focus_gained(mark), 10), ears.events[mark:]

        # -- Three alarms arrive while the player reads, a line waiting in
        # the input line. All three are heard.
        key("F7")
        assert wait_for(lambda: focused() and focused()[0] == ENTRY, 10), focused()
        key("ctrl+a", "BackSpace")
        assert wait_for(lambda: line() == "", 5), line()
        mark = ears.mark()
        typed_before = len(demo.typed())
        type_text("alarme 3\nsud")
        key("F7")
        assert wait_for(lambda: (TEXT, FIRST_CHAPTER) in ears.focus_gained(mark), 10), ears.events[mark:]
        heard = lambda: "\n".join(ears.heard(mark))  # noqa: E731
        assert wait_for(lambda: all(t in heard() and m in heard() for t, m in ALARMS), 10), ears.heard(mark)
        assert wait_for(lambda: line() == "sud", 5), line()
        pump(0.5)
        assert focused() == (TEXT, FIRST_CHAPTER), f"the alarms took the keyboard: {focused()}"

        # -- Escape then Enter, as the alarm says, from inside the book: the
        # alarms stop, the book stays with the keyboard back in its text, and
        # "sud" stays in the input line unsent.
        mark = ears.mark()
        key("Escape")
        assert wait_for(lambda: (BUTTON, "  Arrêter l'alarme  ".strip()) in
                        [(r, (n or "").strip()) for r, n in ears.focus_gained(mark)], 10), ears.events[mark:]
        assert node(PANEL, "Chroniques d'Orlune") is not None, "Escape closed the book"
        key("Return")
        stops = lambda: [t for t in demo.texts() if "alarm_stop" in t]  # noqa: E731
        assert wait_for(lambda: stops() == ['&REQ{"op":"alarm_stop"}'], 10), demo.texts()
        assert wait_for(lambda: ears.focus_gained(mark) and ears.focus_gained(mark)[-1] == (TEXT, FIRST_CHAPTER),
                        10), ears.focus_gained(mark)
        pump(0.5)
        assert node(PANEL, "Chroniques d'Orlune") is not None, "the book was lost"
        assert node(PANEL, "Marée haute") is None, "the banner stayed"
        assert demo.typed()[typed_before:] == ["alarme 3"], demo.typed()[typed_before:]
        assert line() == "sud", line()

        # -- The alarms are in the review list, under the server's answer.
        mark = ears.mark()
        key("alt+Up", "alt+Up")
        assert wait_for(lambda: len(ears.heard(mark, "assertive")) == 2, 10), ears.heard(mark)
        assert ears.heard(mark, "assertive") == ["Les cloches du beffroi se taisent.", ALARMS[2][1]], \
            ears.heard(mark)

        assert client.close() == 0, "the client did not close cleanly: " + log()
        print(f"book and alarms played in {time.monotonic() - started:.1f} s")
        return 0
    finally:
        if client:
            client.stop()
        if demo:
            demo.stop()
        stop_process(launcher)


if __name__ == "__main__":
    sys.exit(main())
