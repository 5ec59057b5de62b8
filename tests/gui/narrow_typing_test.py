"""A narrow window played from the keyboard alone, under xvfb-run.

Below 700 points the input line does not take the keyboard by itself (a
touch screen would show its keyboard) and the command buttons appear. A
player who types anyway is not ignored: the line takes the keyboard and
every letter reaches it, after the welcome button, after a command button
sent its command, and after one filled the line. Screenshots go to --out.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from gui_session import Session, place_window, screenshot, wait_for, window_test_args, xdotool  # noqa: E402

WIDTH, HEIGHT = 600, 600


def main():
    args = window_test_args()
    with Session(args.client, args.demo, "orlune-narrow-", SDL_AUDIODRIVER="dummy") as s:
        window = s.client.find_window()
        place_window(window, WIDTH, HEIGHT)
        assert s.greeted(), "the client never greeted the server"
        # Name and password typed straight after the welcome button, no click.
        s.log_in()
        s.send("regarder")
        screenshot(os.path.join(args.out, "gui_narrow_typing.png"))

        def press_then_type(keys, expected):
            count = len(s.demo.typed())
            # No pause anywhere: the keys wait in the queue, never lost.
            for key in keys:
                xdotool("key", key)
            xdotool("type", "--delay", "40", "inventaire")
            xdotool("key", "Return")
            assert wait_for(lambda: len(s.demo.typed()) >= count + len(expected), 10), s.demo.typed()
            assert s.demo.typed()[count:] == expected, s.demo.typed()[count:]

        # Escape brings the keyboard to the first button, "Dire…", whose
        # Enter fills the line; the rest of the sentence follows it.
        press_then_type(["Escape", "Return"], ["say inventaire"])
        # One row down and two to the right is "Sac" (four buttons to a
        # line), whose Enter sends at once; the keyboard stays on the button,
        # and typing takes it back to the line.
        press_then_type(["Escape", "Down", "Right", "Right", "Return"], ["sac", "inventaire"])
    return 0


if __name__ == "__main__":
    sys.exit(main())
