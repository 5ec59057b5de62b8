"""The window's place under a real window manager (openbox, started here).

Starts the client, moves its window, closes it; starts it again twice from
what it saved and finds it exactly where it was left each time (a window
manager frames the window: a place saved as the inner area's and given back
as the frame's would creep down by the title bar at every start). Then a
place on a screen that is gone opens centred. Screenshots go to --out.
"""
import json
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from gui_session import Session, screenshot, stop_process, wait_for, window_geometry, window_test_args, xdotool  # noqa: E402

SCREEN = (1280, 800)


def window_manager_running():
    out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True,
                         timeout=10).stdout
    return "window id" in out


def settled_place(window):
    """The inner area's place once the window manager has stopped moving it."""
    last = None

    def steady():
        nonlocal last
        g = window_geometry(window)
        place = (g.get("X"), g.get("Y"), g.get("WIDTH"), g.get("HEIGHT"))
        same = place == last
        last = place
        return same

    wait_for(steady, 10, step=0.5)
    return last


def run_once(args, store, name, move_to=None):
    """One run of the client from `store`; where it opened, where it was
    left, and the store it saved at close."""
    with Session(args.client, args.demo, "orlune-place-", store=store, NO_AT_BRIDGE="1") as s:
        window = s.client.find_window()
        assert s.greeted(), "the client never greeted the server"
        opened = settled_place(window)
        left = opened
        if move_to:
            xdotool("windowmove", window, str(move_to[0]), str(move_to[1]))
            left = settled_place(window)
            assert left[:2] != opened[:2], f"the window did not move: {opened} then {left}"
        screenshot(os.path.join(args.out, f"gui_window_place_{name}.png"))
        assert s.client.close() == 0, s.client.log()
        return opened, left, s.saved_settings()


def main():
    args = window_test_args()
    if not shutil.which("openbox"):
        raise AssertionError("openbox is missing (Debian package openbox)")
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        assert wait_for(window_manager_running, 20), "openbox did not start"
        time.sleep(0.5)

        # A first run, moved by the player, then closed.
        first = {"window": json.dumps({"x": 200, "y": 150, "width": 800, "height": 500})}
        _, left, store = run_once(args, first, "premier", move_to=(260, 120))
        # Twice again from what was saved: exactly where it was left.
        for name in ("deuxieme", "troisieme"):
            opened, left_again, store = run_once(args, store, name)
            assert opened == left, f"{name} start: opened at {opened}, left at {left}"
            assert left_again == left, (left_again, left)

        # A place on a screen unplugged since: centred on the one left.
        gone = {"window": json.dumps({"x": 3000, "y": 100, "width": 900, "height": 600})}
        opened, _, _ = run_once(args, gone, "ecran_perdu")
        x, y, w, h = opened
        assert (w, h) == (900, 600), opened
        assert abs(x + w / 2 - SCREEN[0] / 2) <= 40 and abs(y + h / 2 - SCREEN[1] / 2) <= 40, opened
    finally:
        stop_process(wm)
    print("window place kept under openbox")


if __name__ == "__main__":
    main()
