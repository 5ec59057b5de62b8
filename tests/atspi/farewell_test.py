"""Nothing said before a session ends is lost, read only through the
accessibility tree.

Under dbus-run-session and xvfb-run: the accessibility bus, the demo world
(screen-reader theme, no ambient ticks) and the client. The greeting the
world sends before the name question is reached with Alt+ArrowUp once in the
game; `quitter` is heard as the world's farewell, then the welcome screen's
state, and never as an unreachable server.
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
sys.path.insert(0, HERE)
from atspi_bus import children, open_registry, pump, start_bus, wait_for, script_args, walk  # noqa: E402
from gui_session import Client, DemoWorld, client_env, stop_process  # noqa: E402
from session_test import Ears, key, type_text  # noqa: E402

ONLINE = "Bienvenue dans Orlune. Serveur en ligne. Appuyez sur Entrée pour entrer dans Orlune."
GREETING = ["Bienvenue à Orlune, la cité portuaire au carrefour des mondes.",
            "Ceci est le monde de démonstration : tout y est factice, rien n'est conservé."]
QUESTION = "Quel est votre nom, voyageur ?"


def main():
    args = script_args()
    started = time.monotonic()

    work = tempfile.mkdtemp(prefix="orlune-farewell-")
    launcher = start_bus()
    demo = client = None
    try:
        pyatspi, desktop = open_registry()
        ears = Ears(pyatspi)
        ENTRY, BUTTON = pyatspi.ROLE_ENTRY, pyatspi.ROLE_PUSH_BUTTON

        demo = DemoWorld(args.demo, work, "--screen-reader", "--tick", "3600")
        client = Client(args.client, client_env(demo.url, work), work)
        log = client.log

        app = wait_for(lambda: next((a for a in children(desktop) if a.name == "Orlune"), None), 60)
        assert app is not None, "the client never showed on the accessibility bus: " + log()
        window = wait_for(lambda: next((a for a in walk(app) if a.getRole() == pyatspi.ROLE_FRAME), None), 10)

        def focused():
            for acc in walk(window):
                try:
                    if acc.getState().contains(pyatspi.STATE_FOCUSED):
                        return acc.getRole(), acc.name
                except Exception:  # gone meanwhile
                    continue
            return None

        x_window = wait_for(lambda: subprocess.run(["xdotool", "search", "--name", "^Orlune"], capture_output=True,
                                                   text=True).stdout.split(), 10)
        assert x_window, "no X window"
        subprocess.run(["xdotool", "windowfocus", x_window[0]], timeout=20)

        assert wait_for(lambda: ONLINE in ears.heard(0, "polite"), 20), ears.heard()
        assert wait_for(lambda: focused() == (BUTTON, "Entrer dans Orlune"), 30), focused()

        # -- Into the game: the question waited and is heard; the greeting
        # sent before it was not spoken but is the line before it.
        mark = ears.mark()
        key("Return")
        assert wait_for(lambda: QUESTION in ears.heard(mark, "polite"), 20), ears.heard(mark)
        assert wait_for(lambda: any(r == ENTRY for r, _ in ears.focus_gained(mark)), 20), ears.events[mark:]
        for line in GREETING:
            assert line not in ears.heard(mark), ears.heard(mark)
        mark = ears.mark()
        for expected in (QUESTION, GREETING[1], GREETING[0]):
            before = len(ears.heard(mark, "assertive"))
            key("alt+Up")
            assert wait_for(lambda: len(ears.heard(mark, "assertive")) > before, 10), ears.events[mark:]
            assert ears.heard(mark, "assertive")[-1] == expected, ears.heard(mark)

        # -- Login, then `quitter`: the farewell and the close come together.
        type_text("Lucie\n")
        assert wait_for(lambda: any("Mot de passe" in t for t in ears.heard(mark)), 20), ears.heard(mark)
        type_text("secret\n")
        assert wait_for(lambda: any("Bienvenue, Lucie" in t for t in ears.heard(mark)), 20), ears.heard(mark)
        pump(0.5)
        mark = ears.mark()
        type_text("quitter\n")
        assert wait_for(lambda: ONLINE in ears.heard(mark), 20), ears.heard(mark)
        pump(1.0)
        heard = ears.heard(mark)
        assert heard == ["À bientôt, Lucie !", ONLINE], heard
        assert wait_for(lambda: focused() == (BUTTON, "Entrer dans Orlune"), 20), focused()
        # No outage: one new connection, greeted, and no retry after it.
        pump(3.0)
        assert not any("injoignable" in t for t in ears.heard(mark)), ears.heard(mark)
        hellos = [t for t in demo.texts() if '"op":"hello"' in t]
        assert len(hellos) == 2, demo.texts()

        assert client.close() == 0, "the client did not close cleanly: " + log()
        print(f"farewell heard in {time.monotonic() - started:.1f} s")
        return 0
    finally:
        if client:
            client.stop()
        if demo:
            demo.stop()
        stop_process(launcher)


if __name__ == "__main__":
    sys.exit(main())
