#!/usr/bin/python3
"""Draws the window icon: a capital O made of straight strokes, in the accent
green on the dark background, as a 256x256 opaque RGBA PNG.

    /usr/bin/python3 tools/make-icon.py [output]   (default assets/orlune-icon.png)

The PNG is written by hand with zlib so nothing beyond the standard library is
needed; the output is the same on every run.
"""
import os
import struct
import sys
import zlib

SIZE = 256
BACKGROUND = (26, 26, 26)
ACCENT = (63, 208, 160)
# The letter is an octagonal ring: outer half-width and half-height, the
# corner cut, and the stroke thickness, in pixels from the centre.
HALF_W, HALF_H, CORNER, STROKE = 92.0, 112.0, 46.0, 40.0
SAMPLES = 4  # per axis, for smooth edges


def inside_octagon(x, y, half_w, half_h, diagonal):
    x, y = abs(x), abs(y)
    return x <= half_w and y <= half_h and x + y <= diagonal


def in_letter(x, y):
    outer_diag = HALF_W + HALF_H - CORNER
    if not inside_octagon(x, y, HALF_W, HALF_H, outer_diag):
        return False
    # The inner edges are the outer ones moved in by the stroke, so the
    # diagonal strokes are as thick as the straight ones.
    inner_diag = outer_diag - STROKE * 2 ** 0.5
    return not inside_octagon(x, y, HALF_W - STROKE, HALF_H - STROKE, inner_diag)


def pixels():
    centre = SIZE / 2
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # filter: none
        for px in range(SIZE):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES - centre
                    y = py + (sy + 0.5) / SAMPLES - centre
                    hits += in_letter(x, y)
            t = hits / (SAMPLES * SAMPLES)
            for back, front in zip(BACKGROUND, ACCENT):
                row.append(round(back + (front - back) * t))
            row.append(255)
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(raw):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "orlune-icon.png")
    with open(out, "wb") as f:
        f.write(png(pixels()))


if __name__ == "__main__":
    main()
