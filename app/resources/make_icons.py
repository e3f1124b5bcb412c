#!/usr/bin/env python3
"""Draws the program's icons, a numeric keypad, as 48x48 32-bit ICO files,
and the large one also as PNG files of 48 and 256 pixels for the Linux
desktop (hicolor theme).

The .ico and .png files beside this script are its output; run it again
after a change: python3 app/resources/make_icons.py
"""
import os
import struct
import zlib

SIZE = 48

# 3x5 digit glyphs, one string of rows per digit.
GLYPHS = {
    "0": ["###", "#.#", "#.#", "#.#", "###"], "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"], "3": ["###", "..#", ".##", "..#", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"], "5": ["###", "#..", "###", "..#", "###"],
    "6": ["###", "#..", "###", "#.#", "###"], "7": ["###", "..#", ".#.", ".#.", ".#."],
    "8": ["###", "#.#", "###", "#.#", "###"], "9": ["###", "#.#", "###", "..#", "###"],
}


def keypad(accent):
    pixels = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]

    def fill(x0, y0, x1, y1, color, radius=0):
        for y in range(y0, y1):
            for x in range(x0, x1):
                dx = max(x0 + radius - x, 0, x - (x1 - 1 - radius))
                dy = max(y0 + radius - y, 0, y - (y1 - 1 - radius))
                if dx * dx + dy * dy <= radius * radius:
                    pixels[y][x] = color

    fill(1, 1, 47, 47, (44, 52, 64, 255), 6)  # body
    keys = [["7", "8", "9"], ["4", "5", "6"], ["1", "2", "3"]]
    for row, labels in enumerate(keys):
        for col, label in enumerate(labels):
            x, y = 5 + col * 10, 5 + row * 10
            fill(x, y, x + 9, y + 9, (236, 240, 244, 255), 2)
            glyph = GLYPHS[label]
            for gy, line in enumerate(glyph):
                for gx, mark in enumerate(line):
                    if mark == "#":
                        pixels[y + 2 + gy][x + 3 + gx] = (44, 52, 64, 255)
    fill(5, 35, 24, 44, (236, 240, 244, 255), 2)  # the wide 0 key
    for gy, line in enumerate(GLYPHS["0"]):
        for gx, mark in enumerate(line):
            if mark == "#":
                pixels[37 + gy][13 + gx] = (44, 52, 64, 255)
    fill(25, 35, 34, 44, (236, 240, 244, 255), 2)  # the point key
    fill(29, 41, 31, 43, (44, 52, 64, 255))
    fill(36, 5, 44, 44, accent, 2)  # Enter
    return pixels


def ico(pixels):
    rows = b"".join(
        bytes(channel for (r, g, b, a) in pixels[y] for channel in (b, g, r, a)) for y in reversed(range(SIZE)))
    mask = bytes(((SIZE + 31) // 32) * 4 * SIZE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(rows) + len(mask), 0, 0, 0, 0)
    image = header + rows + mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 22) + image


def png(pixels, scale=1, margin=0):
    """The drawing enlarged `scale` times, pixel for pixel, inside a clear margin."""
    side = SIZE * scale + 2 * margin
    clear = (0, 0, 0, 0)

    def pixel(x, y):
        x, y = x - margin, y - margin
        inside = 0 <= x < SIZE * scale and 0 <= y < SIZE * scale
        return pixels[y // scale][x // scale] if inside else clear

    raw = b"".join(b"\0" + bytes(c for x in range(side) for c in pixel(x, y)) for y in range(side))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


here = os.path.dirname(os.path.abspath(__file__))
for name, accent in (("vorlix.ico", (46, 160, 94, 255)), ("vorlix_small.ico", (230, 126, 34, 255))):
    with open(os.path.join(here, name), "wb") as out:
        out.write(ico(keypad(accent)))
large = keypad((46, 160, 94, 255))
for name, scale, margin in (("vorlix-48.png", 1, 0), ("vorlix-256.png", 5, 8)):
    with open(os.path.join(here, name), "wb") as out:
        out.write(png(large, scale, margin))
