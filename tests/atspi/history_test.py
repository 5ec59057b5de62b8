"""What was said outlives the client: a blind player's second run.

Under dbus-run-session and xvfb-run: the demo world (screen-reader theme)
and the client, read only through AT-SPI. The first run logs in, listens,
looks in the bag, reads the newest line with Alt+1 and copies it with a
second Alt+1, then closes. The second run, on the welcome screen, reads the
previous run's lines with Alt+ArrowUp, then finds the sword of the bag in
the journal window (F6, Ctrl+F, "EPEE" without its accents, Enter): the line
is heard and the text's caret stands on it; Escape goes back to the text.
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
from session_test import Ears, key, type_text  # noqa: E402

MARK = "— Session précédente —"
LISTENED = "Vous entendez le vent siffler entre les toits."
SWORD = "une épée rouillée"


def main():
    args = script_args()

    work = tempfile.mkdtemp(prefix="orlune-history-")
    launcher = start_bus()
    demo = client = None
    try:
        pyatspi, desktop = open_registry()
        ears = Ears(pyatspi)
        ENTRY, TEXT, BUTTON = pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT, pyatspi.ROLE_PUSH_BUTTON
        demo = DemoWorld(args.demo, work, "--screen-reader", "--tick", "3600")
        store = os.path.join(work, "data", "Orlune", "settings.json")

        def start():
            c = Client(args.client, client_env(demo.url, work), work)
            app = wait_for(lambda: next((a for a in children(desktop) if a.name == "Orlune"), None), 60)
            assert app is not None, "the client never showed on the accessibility bus: " + c.log()
            window = wait_for(lambda: next((a for a in walk(app) if a.getRole() == pyatspi.ROLE_FRAME), None), 10)
            x_window = c.find_window()
            subprocess.run(["xdotool", "windowfocus", x_window], timeout=20)
            return c, window

        def nodes(window, role=None):
            return [a for a in walk(window) if role is None or a.getRole() == role]

        def focused(window):
            for acc in nodes(window):
                try:
                    if acc.getState().contains(pyatspi.STATE_FOCUSED):
                        return acc.getRole(), acc.name
                except Exception:
                    continue
            return None

        def text_of(acc):
            return acc.queryText().getText(0, -1)

        # -- First run: into the game, two commands, Alt+1 twice.
        client, window = start()
        assert wait_for(lambda: focused(window) == (BUTTON, "Entrer dans Orlune"), 30), focused(window)
        mark = ears.mark()
        key("Return")
        assert wait_for(lambda: any("Quel est votre nom" in t for t in ears.heard(mark)), 20), ears.heard(mark)
        type_text("Lucie\n")
        assert wait_for(lambda: any("Mot de passe" in t for t in ears.heard(mark)), 20), ears.heard(mark)
        type_text("secret\n")
        assert wait_for(lambda: any("Bienvenue, Lucie" in t for t in ears.heard(mark)), 20), ears.heard(mark)
        pump(0.5)
        type_text("ecouter\n")
        assert wait_for(lambda: LISTENED in ears.heard(mark), 10), ears.heard(mark)
        type_text("sac\n")
        assert wait_for(lambda: any(SWORD in t for t in ears.heard(mark)), 10), ears.heard(mark)
        pump(0.5)
        field = next(a for a in nodes(window, ENTRY) if (a.name or "").startswith("Saisie"))
        mark = ears.mark()
        key("alt+1")
        assert wait_for(lambda: ears.heard(mark, "assertive"), 10), ears.events[mark:]
        newest = ears.heard(mark, "assertive")[0]
        pump(0.8)  # a new press, not the second of a pair
        key("alt+1", "alt+1")  # the second press within half a second copies
        assert wait_for(lambda: "Copié" in ears.heard(mark, "assertive"), 10), ears.heard(mark)
        pump(0.3)
        assert text_of(field) == "", f"Alt+1 typed into the input line: {text_of(field)!r}"
        assert ears.heard(mark, "assertive")[:2] == [newest, newest], ears.heard(mark)
        assert client.close() == 0, "the client did not close cleanly: " + client.log()
        with open(store, encoding="utf-8") as f:
            saved = json.load(f)
        assert "secret" not in saved.get("historique", ""), saved
        assert LISTENED in saved.get("revue", ""), saved
        pump(1.0)

        # -- Second run: the previous session's lines, before entering.
        mark = ears.mark()
        client, window = start()
        assert wait_for(lambda: focused(window) == (BUTTON, "Entrer dans Orlune"), 30), focused(window)
        review = ears.mark()
        # The welcome screen's own lines come first, then the mark, then the
        # previous run's lines.
        for _ in range(20):
            if LISTENED in ears.heard(review, "assertive"):
                break
            before = len(ears.heard(review, "assertive"))
            key("alt+Up")
            wait_for(lambda: len(ears.heard(review, "assertive")) > before, 5)
        heard = ears.heard(review, "assertive")
        assert MARK in heard and LISTENED in heard[heard.index(MARK):], heard

        # F6, Ctrl+F, a word without its accents, Enter.
        key("F6")
        assert wait_for(lambda: (TEXT, "Journal des messages") in ears.focus_gained(review), 10), \
            ears.events[review:]
        journal = next(a for a in nodes(window, TEXT) if a.name == "Journal des messages")
        find_mark = ears.mark()
        key("ctrl+f")
        assert wait_for(lambda: (ENTRY, "Rechercher dans le journal") in ears.focus_gained(find_mark), 10), \
            ears.events[find_mark:]
        type_text("EPEE")
        key("Return")
        assert wait_for(lambda: SWORD in ears.heard(find_mark, "assertive"), 10), ears.heard(find_mark)
        pump(0.3)
        caret = journal.queryText().caretOffset
        line = journal.queryText().getTextAtOffset(caret, pyatspi.TEXT_BOUNDARY_LINE_START)[0]
        assert SWORD in line, (caret, line)
        # Nothing older matches: the search goes round to the same line.
        key("F3")
        assert wait_for(lambda: ears.heard(find_mark, "assertive").count(SWORD) == 2, 10), ears.heard(find_mark)
        type_text("x")  # "EPEEX" matches nothing
        key("F3")
        assert wait_for(lambda: "Aucun résultat" in ears.heard(find_mark, "assertive"), 10), ears.heard(find_mark)
        back = ears.mark()
        key("Escape")
        assert wait_for(lambda: (TEXT, "Journal des messages") in ears.focus_gained(back), 10), ears.events[back:]
        pump(0.5)
        caret = journal.queryText().caretOffset
        line = journal.queryText().getTextAtOffset(caret, pyatspi.TEXT_BOUNDARY_LINE_START)[0]
        assert SWORD in line, (caret, line)
        assert focused(window) == (TEXT, "Journal des messages"), focused(window)

        assert client.close() == 0, "the client did not close cleanly: " + client.log()
        return 0
    finally:
        if client:
            client.stop()
        if demo:
            demo.stop()
        stop_process(launcher)


if __name__ == "__main__":
    started = time.monotonic()
    code = main()
    print(f"two runs played in {time.monotonic() - started:.1f} s")
    sys.exit(code)
