#!/usr/bin/env python3
"""Draws the about dialog's picture: a film strip with a play symbol on the program's dark blue,
written as a 261 x 369 uncompressed BMP with 8 bits per pixel and a 256-colour palette.

Usage: make_about_picture.py [output.bmp]   (default: src/resources/about.bmp)
Only the standard library is used, so the picture can be made again anywhere.
"""
import math
import struct
import sys
from pathlib import Path

WIDTH, HEIGHT = 261, 369
SAMPLES = 3  # samples per pixel along each axis, for smooth edges

DARK_BLUE = (0x0A, 0x24, 0x6A)
DEEP_BLUE = (0x03, 0x0C, 0x2A)
AMBER = (0xFF, 0xB0, 0x1F)
GREEN = (0x3C, 0xC8, 0x5A)
FILM = (0x16, 0x16, 0x1C)
HOLE = (0xE8, 0xE8, 0xF0)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def in_rounded_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    return (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0)


STRIP_LEFT, STRIP_RIGHT = 38, 223
FRAMES = [(60, 128), (140, 228), (240, 308)]   # top and bottom of each frame in the strip
PLAY = ((104, 150), (104, 218), (166, 184))


def colour_at(x, y):
    # Background: the dark blue fading to a deeper blue towards the bottom, with a soft glow.
    t = y / HEIGHT
    colour = mix(DARK_BLUE, DEEP_BLUE, t)
    glow = max(0.0, 1.0 - math.hypot(x - 130, y - 184) / 190)
    colour = mix(colour, (0x2A, 0x5C, 0xC8), glow * 0.45)

    # Green waves across the top and bottom.
    for base, phase in ((28, 0.0), (341, 1.7)):
        wave = base + 7 * math.sin(x / 21 + phase)
        if abs(y - wave) < 2.2:
            colour = GREEN

    # The film strip with its sprocket holes and three frames.
    if STRIP_LEFT <= x <= STRIP_RIGHT and 44 <= y <= 324:
        colour = FILM
        for hole_left in (44, 205):
            for top in range(50, 320, 18):
                if in_rounded_rect(x, y, hole_left, top, hole_left + 11, top + 9, 2.5):
                    colour = HOLE
        for top, bottom in FRAMES:
            if in_rounded_rect(x, y, 62, top, 199, bottom, 4):
                f = (y - top) / (bottom - top)
                colour = mix((0x1E, 0x46, 0xA8), (0x0A, 0x24, 0x6A), f)
                # An amber horizon in the outer frames.
                if (top, bottom) != FRAMES[1] and y > top + (bottom - top) * 0.62:
                    colour = mix(AMBER, (0xC8, 0x6A, 0x10), (y - top) / (bottom - top))

    # The play symbol: amber with a green rim.
    if in_triangle(x, y, *PLAY):
        colour = AMBER
    else:
        ax, ay = PLAY[0][0] - 5, PLAY[0][1] - 9
        rim = ((ax, ay), (ax, PLAY[1][1] + 9), (PLAY[2][0] + 10, PLAY[2][1]))
        if in_triangle(x, y, *rim):
            colour = GREEN
    return colour


def palette():
    """216 colours of an even cube, then ramps through the program's own colours."""
    colours = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
    ramps = [(DEEP_BLUE, (0x2A, 0x5C, 0xC8), 14), (FILM, HOLE, 6), (AMBER, (0xC8, 0x6A, 0x10), 8),
             (GREEN, DARK_BLUE, 6), (DARK_BLUE, AMBER, 6)]
    for start, end, steps in ramps:
        for i in range(steps):
            colours.append(tuple(round(v) for v in mix(start, end, i / max(steps - 1, 1))))
    assert len(colours) == 256, len(colours)
    return colours


def nearest(colours, cache, rgb):
    if rgb not in cache:
        cache[rgb] = min(range(len(colours)),
                         key=lambda i: sum((colours[i][k] - rgb[k]) ** 2 for k in range(3)))
    return cache[rgb]


def render():
    colours = palette()
    cache = {}
    rows = []
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            acc = [0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                    for k in range(3):
                        acc[k] += c[k]
            n = SAMPLES * SAMPLES
            # Quantise in steps of 4 to keep the colour cache small.
            rgb = tuple(int(acc[k] / n) & ~3 for k in range(3))
            row.append(nearest(colours, cache, rgb))
        rows.append(bytes(row))
    return colours, rows


def write_bmp(path, colours, rows):
    stride = (WIDTH + 3) & ~3
    pixels = b"".join(row + b"\0" * (stride - WIDTH) for row in reversed(rows))  # bottom-up
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    offset = 14 + 40 + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(pixels), 3780, 3780, 256, 0)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    Path(path).write_bytes(header + info + table + pixels)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else str(Path(__file__).resolve().parent.parent / "src/resources/about.bmp")
    colours, rows = render()
    write_bmp(out, colours, rows)
    print(out)


if __name__ == "__main__":
    main()
