"""The mouse in the game, with the input line holding the keyboard.

Under xvfb-run: the demo world logs what it receives; the client opens where
the last run left its window (a settings file written beforehand), the
player logs in from the keyboard, starts an alarm, clicks the banner's stop
button with the mouse, then types a command, which must still reach the
input line. At close the window's place is saved again. Screenshots go to
--out.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from gui_session import (Session, frames_at_rest, move_window, screenshot, wait_for,  # noqa: E402
                         window_geometry, window_test_args, xdotool)

PLACE = {"x": 40, "y": 30, "width": 1000, "height": 700}


def main():
    args = window_test_args()

    with Session(args.client, args.demo, "orlune-mouse-", demo_options=("--tick", "3600"),
                 store={"window": json.dumps(PLACE)}, NO_AT_BRIDGE="1", ORLUNE_LOG="trace") as s:
        window = s.client.find_window(60)
        xdotool("windowfocus", window)
        # Opened where it was left, since that still fits the screen.
        place = window_geometry(window)
        assert (place["X"], place["Y"], place["WIDTH"], place["HEIGHT"]) == \
            (PLACE["x"], PLACE["y"], PLACE["width"], PLACE["height"]), place

        assert wait_for(lambda: any("layout" in t for t in s.demo.texts()), 30), "the client never greeted"
        # The client clicks by where it believes its window stands.
        move_window(s.client, window, PLACE["x"], PLACE["y"])
        s.log_in()
        before = s.client.frames()
        s.send("alarme")
        # The banner pulses: a frame every 50 ms.
        assert wait_for(lambda: s.client.frames() > before + 10, 15), "no alarm banner"

        # The stop button sits at the banner's bottom left; the banner is
        # the window's top quarter. Hover it first, as a hand would.
        x, y = 70, PLACE["height"] // 4 - 26
        xdotool("mousemove", "--window", window, str(x), str(y))
        hovered = s.client.frames()
        wait_for(lambda: s.client.frames() > hovered + 2, 5)
        screenshot(os.path.join(args.out, "gui_alarm_hover.png"))
        xdotool("click", "1")
        stopped = wait_for(lambda: any("alarm_stop" in t for t in s.demo.texts()), 10)
        frames_at_rest(s.client, 0)
        screenshot(os.path.join(args.out, "gui_alarm_stopped.png"))
        assert stopped, f"the click on the stop button did nothing; the server got {s.demo.texts()!r}"

        # The keyboard still types into the input line.
        xdotool("type", "--delay", "40", "ecouter")
        xdotool("key", "Return")
        assert wait_for(lambda: "ecouter" in s.demo.texts(), 10), \
            f"typing after the click did not reach the input line: {s.demo.texts()!r}"

        move_window(s.client, window, 60, 50)
        assert s.client.close() == 0, "the client did not close cleanly: " + s.client.log()
        saved = json.loads(s.saved_settings()["window"])
        assert (saved["x"], saved["y"], saved["width"], saved["height"]) == (60, 50, PLACE["width"],
                                                                          PLACE["height"]), saved
    return 0


if __name__ == "__main__":
    sys.exit(main())
