#!/usr/bin/env python3
"""Draws the editor's pictures: the check mark and the cross a toggle shows for true and false. White on
transparent, so that the toggle tints them; round caps and joins, at twice their size on screen.

Run with Debian's Python (python3-pil):
    /usr/bin/python3 tools/make_editor_art.py
It writes assets/textures/editor/ and makes the same bytes on every run.
"""

from pathlib import Path

from PIL import Image, ImageDraw

OUT = Path(__file__).resolve().parent.parent / "assets" / "textures" / "editor"
# Shapes are drawn this many times larger and scaled down, for smooth edges.
SUPER = 4
SIZE = 72
STROKE = 10


def round_line(draw, points, width):
    """A polyline with round caps and joins."""
    draw.line(points, fill=255, width=width, joint="curve")
    r = width / 2
    for x, y in points:
        draw.ellipse((x - r, y - r, x + r, y + r), fill=255)


def glyph(strokes):
    """White strokes (lists of points in picture pixels) on a transparent square."""
    s = SUPER
    mask = Image.new("L", (SIZE * s, SIZE * s), 0)
    draw = ImageDraw.Draw(mask)
    for points in strokes:
        round_line(draw, [(x * s, y * s) for x, y in points], STROKE * s)
    picture = Image.new("RGBA", (SIZE, SIZE), (255, 255, 255, 255))
    picture.putalpha(mask.resize((SIZE, SIZE), Image.LANCZOS))
    return picture


def checkmark():
    return glyph([[(15, 37), (29, 51), (57, 22)]])


def cross():
    low, high = 20, SIZE - 20
    return glyph([[(low, low), (high, high)], [(low, high), (high, low)]])


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, picture in {"checkmark.png": checkmark(), "cross.png": cross()}.items():
        picture.save(OUT / name, optimize=True)
        print(OUT / name)


if __name__ == "__main__":
    main()
