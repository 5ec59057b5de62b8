"""The session transcript survives the client being killed.

The demo world and the client under Xvfb: log in (the password masked),
send commands, wait until each has reached the day's transcript with the
world's answer, then kill the client with SIGKILL right after one more
command. Everything the file held before the kill is still there, in whole
lines with their time, and the password is nowhere.
"""
import datetime
import os
import re
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from gui_session import Session, wait_for, window_test_args, xdotool  # noqa: E402

LINE = re.compile(r"^\d\d:\d\d:\d\d (> )?.*$")


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def main():
    args = window_test_args()
    with Session(args.client, args.demo, "orlune-transcript-", ("--tick", "3600")) as s:
        window = s.client.find_window()
        xdotool("windowfocus", window)
        assert s.greeted(), "the client never greeted the server"
        folder = os.path.join(s.work, "data", "Orlune", "journaux")
        s.log_in(password="motdepasse-secret")
        for command, answer in (("ecouter", "Vous entendez le vent siffler entre les toits."),
                                ("sac", "une épée rouillée")):
            s.send(command)
            # Written within a few seconds, without the client ending.
            path = os.path.join(folder, datetime.date.today().isoformat() + ".txt")
            assert wait_for(lambda: f"> {command}\n" in read(path) and answer in read(path), 10), \
                (command, read(path), s.client.log())
        before = read(path)
        xdotool("type", "--delay", "40", "attendre")
        xdotool("key", "Return")
        s.client.proc.send_signal(signal.SIGKILL)
        s.client.proc.wait(timeout=10)

        after = read(path)
        assert after.startswith(before), (before, after)
        assert after.endswith("\n"), after[-200:]
        lines = after.splitlines()
        assert all(LINE.match(line) for line in lines), [line for line in lines if not LINE.match(line)]
        assert "motdepasse-secret" not in after, after
    return 0


if __name__ == "__main__":
    sys.exit(main())
