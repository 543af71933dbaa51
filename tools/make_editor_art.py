#!/usr/bin/env python3
"""Draws the editor's pictures: the check mark and the cross a toggle shows for true and false, the icons
of the editor's buttons (stage, pause, grid, bin, plus), and the cell of the stage's grid overlay. White
on transparent, so that the buttons tint them; round caps and joins, at twice their size on screen.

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


def filled(polygons):
    """White filled polygons (lists of points in picture pixels) on a transparent square."""
    s = SUPER
    mask = Image.new("L", (SIZE * s, SIZE * s), 0)
    draw = ImageDraw.Draw(mask)
    for points in polygons:
        draw.polygon([(x * s, y * s) for x, y in points], fill=255)
    picture = Image.new("RGBA", (SIZE, SIZE), (255, 255, 255, 255))
    picture.putalpha(mask.resize((SIZE, SIZE), Image.LANCZOS))
    return picture


def stage():
    """A play triangle: the document on the stage."""
    return filled([[(22, 14), (58, 36), (22, 58)]])


def pause():
    return filled([[(18, 14), (31, 14), (31, 58), (18, 58)], [(41, 14), (54, 14), (54, 58), (41, 58)]])


def grid():
    low, high, third = 14, SIZE - 14, (SIZE - 28) / 3
    lines = [[(low, low), (high, low), (high, high), (low, high), (low, low)]]
    for i in (1, 2):
        at = low + third * i
        lines.append([(at, low), (at, high)])
        lines.append([(low, at), (high, at)])
    return glyph_width(lines, 6)


def glyph_width(strokes, width):
    s = SUPER
    mask = Image.new("L", (SIZE * s, SIZE * s), 0)
    draw = ImageDraw.Draw(mask)
    for points in strokes:
        round_line(draw, [(x * s, y * s) for x, y in points], width * s)
    picture = Image.new("RGBA", (SIZE, SIZE), (255, 255, 255, 255))
    picture.putalpha(mask.resize((SIZE, SIZE), Image.LANCZOS))
    return picture


def bin_icon():
    """A bin: lid, handle and body with two grooves."""
    lid = [[(14, 20), (58, 20)], [(28, 20), (30, 12), (42, 12), (44, 20)]]
    body = [[(20, 26), (23, 60), (49, 60), (52, 26)]]
    grooves = [[(31, 33), (32, 52)], [(41, 33), (40, 52)]]
    return glyph_width(lid + body + grooves, 7)


def plus():
    return glyph([[(36, 16), (36, 56)], [(16, 36), (56, 36)]])


def grid_cell():
    """One cell of the stage's grid, repeated over the stage: a faint line on its left and bottom edges."""
    size = 64
    picture = Image.new("RGBA", (size, size), (255, 255, 255, 0))
    draw = ImageDraw.Draw(picture)
    draw.rectangle((0, 0, 1, size - 1), fill=(255, 255, 255, 110))
    draw.rectangle((0, size - 2, size - 1, size - 1), fill=(255, 255, 255, 110))
    return picture


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    pictures = {
        "checkmark.png": checkmark(),
        "cross.png": cross(),
        "stage.png": stage(),
        "pause.png": pause(),
        "grid.png": grid(),
        "bin.png": bin_icon(),
        "plus.png": plus(),
        "grid_cell.png": grid_cell(),
    }
    for name, picture in pictures.items():
        picture.save(OUT / name, optimize=True)
        print(OUT / name)


if __name__ == "__main__":
    main()
