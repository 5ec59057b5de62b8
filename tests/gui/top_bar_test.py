"""The top of the window against the demo world, under xvfb-run.

The welcome screen shows the logo and the world's facts; in the game the
banner folds into one line with the clocks and the day phase's icon; an
alarm raised by the world pulses over the window's top, is stopped from the
keyboard alone (Escape, then Enter) and the world receives one alarm_stop.
An idle window draws nothing; the alarm's pulse draws only while it shows.
Screenshots go to --out.
"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from gui_session import Session, cpu_seconds, frames_at_rest, screenshot, wait_for, window_test_args, xdotool  # noqa: E402

WIDTH, HEIGHT = 1000, 700
ACCENT = (63, 208, 160)
SUN = (255, 186, 25)


def pixels(path, x, y, w, h):
    """Every pixel of a region as (r, g, b)."""
    out = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True, timeout=30).stdout
    found = []
    for line in out.splitlines()[1:]:
        rgb = line.split("(", 1)[1].split(")", 1)[0].split(",")[:3]
        found.append(tuple(int(float(v)) for v in rgb))
    return found


def count_near(found, colour, tolerance=12):
    return sum(1 for p in found if all(abs(a - b) <= tolerance for a, b in zip(p, colour)))


def count_moonlit(found):
    """The crescent's thin strokes: grey with a blue cast, unlike the grey
    clock or the green game time."""
    return sum(1 for r, g, b in found if r > 50 and b - r >= 4 and g <= b)


def shows(path, check):
    """Takes a screenshot to path; whether check holds on it."""
    screenshot(path)
    return check(path)


def is_amber(p):
    # The pulse's amber, lightened at its dark end (hue kept) so that the
    # ink reads on it at 4.5:1: a little more blue there.
    return 200 <= p[0] <= 240 and 70 <= p[1] <= 154 and 20 <= p[2] <= 45 and p[0] > p[1] > p[2]


def main():
    args = window_test_args()
    shot = lambda name: os.path.join(args.out, f"gui_top_{name}.png")  # noqa: E731

    with Session(args.client, args.demo, "orlune-top-", demo_options=("--tick", "3600"),
                 store={"window": json.dumps({"x": 0, "y": 0, "width": WIDTH, "height": HEIGHT})},
                 NO_AT_BRIDGE="1", ORLUNE_LOG="trace") as s:
        window = s.client.find_window(60)
        xdotool("windowfocus", window)
        assert wait_for(lambda: any("layout" in t for t in s.demo.texts()), 30), "the client never greeted"

        # Welcome: the logo and the facts in the accent colour, over the
        # window's top.
        logo = lambda path: count_near(pixels(path, 0, 20, WIDTH, 50), ACCENT) > 300  # noqa: E731
        assert wait_for(lambda: shows(shot("welcome"), logo), 10), "no logo in the top bar"

        s.log_in()
        # The header line, inside the panel's outline.
        header_of = lambda path: pixels(path, WIDTH // 2, 2, WIDTH // 2 - 2, 32)  # noqa: E731
        s.send("phase jour")
        wait_for(lambda: shows(shot("day"), lambda p: count_near(header_of(p), SUN, 30) > 5), 10)
        header = header_of(shot("day"))
        assert count_near(header, SUN, 30) > 5, "no sun beside the game time"
        assert count_moonlit(header) == 0, "a moon by day"
        assert count_near(header, ACCENT) > 20, "no game time in the header"

        s.send("phase nuit")
        wait_for(lambda: shows(shot("night"), lambda p: count_moonlit(header_of(p)) > 5), 10)
        header = header_of(shot("night"))
        assert count_moonlit(header) > 5, "no moon at night"
        assert count_near(header, SUN, 30) == 0, "the sun still shows at night"

        # Idle: no frame at all. The system's voices are listed on a thread
        # of their own at start; once the list reached the world, that
        # thread rests too.
        wait_for(lambda: any(t.startswith('&REQ{"op":"voices","voices":[{') for t in s.demo.texts()), 20)
        stat = f"/proc/{s.client.pid}/stat"
        idle_frames, _ = frames_at_rest(s.client, 1.5)
        before = cpu_seconds(stat)
        time.sleep(1.5)
        idle = cpu_seconds(stat) - before

        s.send("alarme 2")
        banner = wait_for(lambda: (screenshot(shot("alarm")) or True) and is_amber(pixels(shot("alarm"), WIDTH // 2,
                                                                                          8, 1, 1)[0]), 10)
        assert banner, "no alarm banner"
        fills = set()
        for _ in range(4):
            screenshot(shot("alarm"))
            fills.add(pixels(shot("alarm"), WIDTH // 2, 8, 1, 1)[0])
            time.sleep(0.3)
        assert all(is_amber(p) for p in fills), fills
        assert len(fills) > 1, f"the banner does not pulse: {fills}"
        before, frames_before = cpu_seconds(stat), s.client.frames()
        time.sleep(1.5)
        pulsing = cpu_seconds(stat) - before
        pulsing_frames = s.client.frames() - frames_before

        # The keyboard alone: Escape reaches the stop button, Enter presses
        # it, typed one after the other as a person does.
        xdotool("key", "--delay", "150", "Escape", "Return")
        stopped = wait_for(lambda: [t for t in s.demo.texts() if "alarm_stop" in t], 10)
        assert stopped == ['&REQ{"op":"alarm_stop"}'], f"the world got {s.demo.texts()!r}"
        gone = lambda path: not is_amber(pixels(path, WIDTH // 2, 8, 1, 1)[0])  # noqa: E731
        assert wait_for(lambda: shows(shot("alarm_stopped"), gone), 10), "the banner stayed"
        assert "alarme 2" in s.demo.typed() and s.demo.typed()[-1] == "alarme 2", \
            f"Enter also sent a line: {s.demo.typed()!r}"

        # The input line has the keyboard back.
        s.send("ecouter")
        after_frames, _ = frames_at_rest(s.client, 1.5)
        before = cpu_seconds(stat)
        time.sleep(1.5)
        idle_after = cpu_seconds(stat) - before
        print(f"over 1.5 s: idle {idle_frames} frames and {idle:.3f} s of CPU, pulsing {pulsing_frames} frames "
              f"and {pulsing:.3f} s, after {after_frames} frames and {idle_after:.3f} s")
        assert idle_frames == 0 and after_frames == 0, "the idle window draws frames"
        # One a step while the banner pulses, five a second: 7 or 8 in 1.5 s,
        # never faster than its colour changes; a step or two may be late
        # under load.
        assert 5 <= pulsing_frames <= 9, f"the pulse drew {pulsing_frames} frames in 1.5 s"
        assert pulsing > 4 * max(idle, idle_after, 0.01), "the pulse does not repaint, or the idle window does"
        assert [t for t in s.demo.texts() if "alarm_stop" in t] == stopped
        assert s.client.close() == 0, "the client did not close cleanly: " + s.client.log()
    return 0


if __name__ == "__main__":
    sys.exit(main())
