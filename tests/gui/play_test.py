"""Plays the client from its welcome screen with real X keyboard input.

Starts the demo world with a log of what it receives, starts the client on
the Xvfb display given by xvfb-run, presses Enter on the welcome button,
types a command, and checks that the server received it. Screenshots of the
welcome screen and of the game go to --out.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from gui_session import Session, frames_at_rest, screenshot, wait_for, window_test_args, xdotool  # noqa: E402

COMMAND = "regarder la fontaine"


def main():
    args = window_test_args()

    with Session(args.client, args.demo, "orlune-gui-", ORLUNE_LOG="trace") as s:
        window = s.client.find_window()
        xdotool("windowfocus", window)

        # The greeting reaches the server once the connection is open.
        assert s.greeted(), "the client never greeted the server"
        frames_at_rest(s.client, 0)
        screenshot(os.path.join(args.out, "gui_welcome.png"))

        # Enter on the focused welcome button enters the game; then the
        # command is typed straight away into the input line and sent with
        # Enter.
        xdotool("key", "Return")
        xdotool("type", "--delay", "40", COMMAND)
        xdotool("key", "Return")
        sent = wait_for(lambda: COMMAND in s.demo.texts(), 15)
        frames_at_rest(s.client, 0)
        screenshot(os.path.join(args.out, "gui_game.png"))
        assert sent, f"the server did not receive the command; it received {s.demo.texts()!r}"

        assert s.client.close() == 0, "the client did not close cleanly"
        saved = s.saved_settings()
        assert "app" in saved and "news_total" in saved["app"], saved
    return 0


if __name__ == "__main__":
    sys.exit(main())
