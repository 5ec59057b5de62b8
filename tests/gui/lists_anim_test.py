"""The status lists and a boxed animated block at rest, seen on screen.

Starts the demo world and the client under Xvfb, logs in with the keyboard,
plays a boxed animation and lets it come to rest, then takes a screenshot
(--out/gui_lists_anim.png) and checks that the side panel and the block's
frame are drawn, and that the window draws no more frames once the block
rests.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from gui_session import Session, frames_at_rest, place_window, screenshot, wait_for, window_test_args  # noqa: E402

WIDTH, HEIGHT = 1280, 800
BORDER = "#3fd0a0"  # the demo world's frame colour
BACKGROUND = "#1a1a1a"


def share_of(path, colour, crop, fuzz="12%"):
    """Share of the pixels in crop (w, h, x, y) within fuzz of colour."""
    w, h, x, y = crop
    out = subprocess.run(
        ["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-alpha", "off", "-fuzz", fuzz,
         "-fill", "white", "-opaque", colour, "-fill", "black", "+opaque", "white",
         "-colorspace", "gray", "-format", "%[fx:mean]", "info:"],
        check=True, capture_output=True, text=True, timeout=30)
    return float(out.stdout.strip())


def longest_row_share(path, colour, crop, fuzz="12%"):
    """The greatest share of one pixel row of crop within fuzz of colour: a
    box edge makes a long row, text does not."""
    w, h, x, y = crop
    out = subprocess.run(
        ["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-alpha", "off", "-fuzz", fuzz,
         "-fill", "white", "-opaque", colour, "-fill", "black", "+opaque", "white",
         "-colorspace", "gray", "-scale", f"1x{h}!", "-depth", "16", "txt:-"],
        check=True, capture_output=True, text=True, timeout=30)
    shares = [int(line.split("(")[1].split(")")[0].split(",")[0]) / 65535
              for line in out.stdout.splitlines() if not line.startswith("#")]
    return max(shares, default=0.0)


def main():
    args = window_test_args()

    # No ambient ticks: a message from the world would rightly cost a frame.
    with Session(args.client, args.demo, "orlune-lists-", demo_options=("--tick", "3600"), ORLUNE_LOG="trace") as s:
        window = s.client.find_window()
        place_window(window, WIDTH, HEIGHT)
        assert s.greeted(), "the client never greeted the server"
        s.log_in()
        started = s.client.frames()
        s.send("anim color_wipe cadre")
        assert "anim color_wipe cadre" in s.demo.typed(), s.demo.typed()
        # Playing, the block draws a frame after another.
        assert wait_for(lambda: s.client.frames() > started + 10, 20), "the block never played"
        # The block plays for 1.5 s, then rests: the window draws nothing
        # more and its thread takes no CPU.
        idle_frames, idle_cpu = frames_at_rest(s.client)

        path = os.path.join(args.out, "gui_lists_anim.png")
        screenshot(path)
        journal = (WIDTH - 340 - 300, HEIGHT - 200, 340, 30)
        right_panel = (300, HEIGHT - 200, WIDTH - 300, 30)
        left_panel = (340, 260, 0, 30)
        frame_share = longest_row_share(path, BORDER, journal)
        right_ink = 1.0 - share_of(path, BACKGROUND, right_panel, fuzz="3%")
        left_ink = 1.0 - share_of(path, BACKGROUND, left_panel, fuzz="3%")
        print(f"frame colour over {frame_share:.3f} of a journal row, text {right_ink:.4f} of the right panel, "
              f"{left_ink:.4f} of the left lists; at rest over 2 s: {idle_frames} frames, "
              f"window thread {idle_cpu:.3f} s of CPU")
        assert frame_share > 0.25, "no boxed block in the journal"
        assert right_ink > 0.005, "the right panel shows no lists"
        assert left_ink > 0.005, "the left panel shows no lists"
        assert idle_frames == 0, f"the client drew {idle_frames} frames in 2 s after the block came to rest"
        assert idle_cpu < 0.2, f"the client draws frames after the block came to rest: {idle_cpu:.3f} s in 2 s"
    return 0


if __name__ == "__main__":
    sys.exit(main())
