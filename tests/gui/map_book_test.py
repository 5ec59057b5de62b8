"""The map and the book as a sighted player meets them, with the mouse.

Logs in, walks, and turns the map in the side panel through its four
rotations in both colour modes; floats it into its own window and docks it
again; floats it once more and closes the client, whose next run shows the
map floating at once. Then opens the book, picks a chapter and closes the
reader. Every stage leaves a screenshot in --out.

The X pointer of this display cannot be moved, so a click brings the point
to the pointer instead: the window moves under it, and back.
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from gui_session import (Session, frames_at_rest, move_window, place_window, screenshot,  # noqa: E402
                         wait_for, window_test_args, xdotool)
import subprocess  # noqa: E402

WIDTH, HEIGHT = 1280, 800
BACKGROUND = (26, 26, 26)
LEFT_PANEL = 340


def rgb_crop(path, x, y, w, h):
    """The crop's pixels as rows of (r, g, b)."""
    out = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-alpha", "off",
                          "-depth", "8", "ppm:-"], check=True, capture_output=True, timeout=30).stdout
    # P6 header: magic, width, height, maxval, each followed by white space.
    fields, pos = [], 0
    while len(fields) < 4:
        while out[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not out[pos:pos + 1].isspace():
            pos += 1
        fields.append(out[start:pos])
    pos += 1
    cw, ch = int(fields[1]), int(fields[2])
    data = out[pos:pos + cw * ch * 3]
    return [[tuple(data[(r * cw + c) * 3:(r * cw + c) * 3 + 3]) for c in range(cw)] for r in range(ch)]


def ink(pixels):
    """Share of the pixels that are not the window's background."""
    total = sum(len(row) for row in pixels)
    off = sum(1 for row in pixels for p in row if max(abs(a - b) for a, b in zip(p, BACKGROUND)) > 12)
    return off / total


def changed(a, b):
    total = sum(len(row) for row in a)
    return sum(1 for ra, rb in zip(a, b) for pa, pb in zip(ra, rb) if pa != pb) / total


def buttons(pixels, x0, y0):
    """The first row of the toolkit's blue buttons in a crop: their centres."""
    def blue(p):
        return p[2] >= p[0] + 40 and p[2] >= 100
    for r, row in enumerate(pixels):
        runs, start = [], None
        for c, p in enumerate(row + [BACKGROUND]):
            if blue(p) and start is None:
                start = c
            elif not blue(p) and start is not None:
                if c - start >= 20:
                    runs.append((start, c))
                start = None
        if len(runs) >= 4:
            return [(x0 + (a + b) // 2, y0 + r + 6) for a, b in runs]
    return []


class Screen:
    def __init__(self, client, window, out):
        self.client, self.window, self.out = client, window, out
        loc = dict(kv.split(":") for kv in xdotool("getmouselocation").stdout.split()[:2])
        self.pointer = (int(loc["x"]), int(loc["y"]))

    def place(self, x=0, y=0):
        # The click lands where the client believes its window stands.
        move_window(self.client, self.window, x, y)

    def click(self, point):
        self.place(self.pointer[0] - point[0], self.pointer[1] - point[1])
        drawn = self.client.frames()
        xdotool("click", "1")
        # The client reads the pointer against where it believes its window
        # stands: the click must be drawn before the window moves back.
        wait_for(lambda: self.client.frames() >= drawn + 2, 10)
        # Back in place, the pointer rests on the journal.
        self.place(0, 0)

    def shot(self, name):
        # Once the client has drawn what the last input asked for.
        frames_at_rest(self.client, 0)
        path = os.path.join(self.out, f"gui_{name}.png")
        screenshot(path)
        return path


def start(s, out):
    window = s.client.find_window()
    place_window(window, WIDTH, HEIGHT, s.client)
    assert s.greeted(), "the client never greeted the world"
    s.log_in()
    s.send("est")
    return Screen(s.client, window, out)


def strip_buttons(path):
    return buttons(rgb_crop(path, 0, HEIGHT // 3, LEFT_PANEL, HEIGHT - HEIGHT // 3), 0, HEIGHT // 3)


def main():
    args = window_test_args()
    began = time.monotonic()

    with Session(args.client, args.demo, "orlune-map-", demo_options=("--tick", "3600"), ORLUNE_LOG="trace") as s:
        screen = start(s, args.out)
        path = screen.shot("map_3d_0")
        row = strip_buttons(path)
        assert len(row) == 4, f"no map header in the side panel: {row}"
        scene_top = row[0][1] + 16
        scene = (0, scene_top, LEFT_PANEL, HEIGHT - scene_top - 4)
        first = rgb_crop(path, *scene)
        assert ink(first) > 0.15, f"the map strip is empty: {ink(first):.3f}"

        def four_turns(mode, buttons_row):
            shots = [rgb_crop(screen.shot(f"map_{mode}_0"), *scene)]
            for angle in (90, 180, 270, 0):
                screen.click(buttons_row[1])  # Rot +
                shots.append(rgb_crop(screen.shot(f"map_{mode}_{angle}"), *scene))
                assert changed(shots[-2], shots[-1]) > 0.05, f"Rot + did not turn the {mode} map to {angle}"
            assert changed(shots[0], shots[-1]) < 0.01, f"four quarter turns did not bring the {mode} map back"
            return shots

        def mode_label(shot_path):
            return rgb_crop(shot_path, row[2][0] - 30, row[2][1] - 14, 60, 18)

        plain_label = mode_label(path)
        plain = four_turns("3d", row)
        screen.click(row[2])  # the colour mode
        path = screen.shot("map_markers_0")
        marked_row = strip_buttons(path)
        # Its label changed, and no button moved: a click meant for the dock
        # button still lands on it.
        assert changed(plain_label, mode_label(path)) > 0.02, "the colour mode button did not change"
        assert marked_row == row, f"the map's buttons moved: {row} then {marked_row}"
        marked = four_turns("markers", marked_row)
        # The demo world marks floor tiles only, and both modes draw every
        # marker over the blocks: the player's own is never hidden by a
        # nearer block, so the two views of this scene are alike.
        assert changed(plain[0], marked[0]) < 0.005, "a marker is hidden in one of the two modes"

        # Float, dock, float again: the choice is kept in the stored record.
        screen.click(marked_row[3])
        path = screen.shot("map_floating")
        assert ink(rgb_crop(path, *scene)) < 0.02, "the strip stayed after floating the map"
        window_row = buttons(rgb_crop(path, 150, 172, 400, 80), 150, 172)
        assert len(window_row) == 4, f"no \"Carte\" window at (150, 150): {window_row}"
        screen.click(window_row[3])  # Ancrer
        path = screen.shot("map_docked")
        assert len(strip_buttons(path)) == 4, "the map did not go back to the side panel"
        screen.click(strip_buttons(path)[3])
        assert s.client.close() == 0, "the client did not close cleanly: " + s.client.log()
        stored = s.saved_settings()
    # The store keeps each record as JSON text.
    assert json.loads(stored["app"])["map_floating"] is True, stored

    with Session(args.client, args.demo, "orlune-map-again-", demo_options=("--tick", "3600"),
                 store=stored, ORLUNE_LOG="trace") as s:
        screen = start(s, args.out)
        path = screen.shot("map_floating_restart")
        assert not strip_buttons(path), "the map came back in the side panel after a restart"
        assert len(buttons(rgb_crop(path, 150, 172, 400, 80), 150, 172)) == 4, "no floating map after a restart"

        # The book: the reader at (200, 120), its first chapter chosen.
        s.send("livre")
        path = screen.shot("book")
        text_column = (380, 150, 500, 100)
        before = rgb_crop(path, *text_column)
        assert ink(before) > 0.02, "the book's text column is empty"
        chapters = rgb_crop(path, 205, 145, 160, 80)
        chosen = [r for r, row in enumerate(chapters) if sum(1 for p in row if p[2] >= p[0] + 40) > 80]
        assert chosen, "no chosen chapter in the list"
        pitch = chosen[-1] - chosen[0] + 1
        second = (260, 145 + (chosen[0] + chosen[-1]) // 2 + pitch)
        screen.click(second)
        path = screen.shot("book_chapter_2")
        chapter_two = rgb_crop(path, *text_column)
        assert changed(before, chapter_two) > 0.01, "a click on a chapter did not show it"
        screen.click((200 + 700 - 13, 130))  # the close button
        path = screen.shot("book_closed")
        assert changed(chapter_two, rgb_crop(path, *text_column)) > 0.01, "the close button left the book open"
        assert s.client.close() == 0, "the client did not close cleanly: " + s.client.log()
    print(f"map and book played in {time.monotonic() - began:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
