"""The "another copy is running" question on Linux, read and answered as a
blind player does: through the accessibility tree and the keyboard alone.

Under dbus-run-session and xvfb-run, with a copy already holding the lock
(this script holds it, as a running client does). Enter answers "Non", the
focused default; Escape answers "Non"; Tab reaches "Oui" and Enter opens the
second copy, which goes on to the welcome screen.
"""
import fcntl
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from atspi_bus import children, open_registry, start_bus, wait_for, script_args, walk  # noqa: E402
from gui_session import Client, DemoWorld, client_env, stop_process, xdotool  # noqa: E402

QUESTION = ("Orlune est déjà ouvert dans une autre fenêtre. Les deux parleraient en même temps à votre "
            "lecteur d'écran. En ouvrir un second quand même ?")


def main():
    args = script_args()

    work = tempfile.mkdtemp(prefix="orlune-second-copy-")
    launcher = start_bus()
    demo = None
    # The running copy: a shared lock on the client's lock file.
    lock = os.open(os.path.join(work, "orlune.lock"), os.O_RDWR | os.O_CREAT, 0o600)
    fcntl.lockf(lock, fcntl.LOCK_SH | fcntl.LOCK_NB)
    try:
        pyatspi, desktop = open_registry()
        BUTTON, PANEL = pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_PANEL
        demo = DemoWorld(args.demo, work, "--screen-reader", "--tick", "3600")

        for keys, opens in ((["Return"], False), (["Escape"], False), (["Tab", "Return"], True)):
            client = Client(args.client, client_env(demo.url, work), work)
            try:
                app = wait_for(lambda: next((a for a in children(desktop) if a.name == "Orlune"), None), 60)
                assert app is not None, f"{keys}: the question never showed on the accessibility bus: {client.log()}"

                def nodes(role):
                    found = []
                    for acc in walk(app):
                        try:
                            if acc.getRole() == role:
                                found.append(acc)
                        except Exception:  # gone meanwhile
                            continue
                    return found

                def names(role):
                    found = []
                    for acc in nodes(role):
                        try:
                            found.append(acc.name)
                        except Exception:  # gone meanwhile: the window changes under the walk
                            continue
                    return found

                def focused_button():
                    for acc in nodes(BUTTON):
                        try:
                            if acc.getState().contains(pyatspi.STATE_FOCUSED):
                                return acc.name
                        except Exception:  # gone meanwhile
                            continue
                    return None

                # The question is read as the group around the buttons, and
                # "Non" has the focus.
                assert wait_for(lambda: QUESTION in names(PANEL), 20), \
                    [(a.getRole(), a.name) for a in walk(app)]
                assert sorted(names(BUTTON)) == ["Non", "Oui"], names(BUTTON)
                assert wait_for(lambda: focused_button() == "Non", 10), focused_button()
                xdotool("windowfocus", client.find_window())
                for name in keys:
                    if name == "Return" and opens:
                        assert wait_for(lambda: focused_button() == "Oui", 10), focused_button()
                    xdotool("key", name)
                if not opens:
                    assert client.proc.wait(timeout=20) == 0, client.log()
                    assert demo.texts() == [], f"{keys}: the copy answered no still connected: {demo.texts()}"
                    continue
                # "Oui": the copy goes on, on to the welcome screen.
                assert wait_for(lambda: focused_button() == "Entrer dans Orlune", 30), \
                    [(a.getRole(), a.name) for a in walk(app)]
                assert QUESTION not in names(PANEL), "the question stayed"
                assert wait_for(demo.texts, 20), "the second copy never reached the world"
                assert client.close() == 0, client.log()
            finally:
                client.stop()
        print("the question was read and answered three ways")
        return 0
    finally:
        os.close(lock)
        if demo:
            demo.stop()
        stop_process(launcher)


if __name__ == "__main__":
    sys.exit(main())
