#!/usr/bin/env python3
"""Draws the launcher's own icon for desktop menus: a rounded tile of deep blue with a two-by-two grid
of channel tiles, the top-left one lit, as the home screen looks from afar.

Run with Debian's Python (python3-pil):
    /usr/bin/python3 tools/make_desktop_icon.py
It writes assets/desktop/quilby.png (256 x 256) and makes the same bytes on every run.
"""

from pathlib import Path

from PIL import Image, ImageDraw

OUT = Path(__file__).resolve().parent.parent / "assets" / "desktop" / "quilby.png"
SIZE = 256
SUPER = 4
BACKGROUND = (28, 40, 72, 255)
RIM = (92, 128, 196, 255)
TILE = (210, 222, 240, 255)
LIT = (120, 200, 255, 255)


def draw():
    big = SIZE * SUPER
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    pen = ImageDraw.Draw(image)
    margin = 12 * SUPER
    pen.rounded_rectangle((margin, margin, big - margin, big - margin), radius=48 * SUPER,
                          fill=BACKGROUND, outline=RIM, width=6 * SUPER)
    inner = 56 * SUPER
    gap = 16 * SUPER
    cell = (big - 2 * inner - gap) // 2
    for row in range(2):
        for column in range(2):
            left = inner + column * (cell + gap)
            top = inner + row * (cell + gap)
            colour = LIT if (row, column) == (0, 0) else TILE
            pen.rounded_rectangle((left, top, left + cell, top + cell), radius=14 * SUPER, fill=colour)
    return image.resize((SIZE, SIZE), Image.LANCZOS)


def main():
    OUT.parent.mkdir(parents=True, exist_ok=True)
    draw().save(OUT, optimize=False)


if __name__ == "__main__":
    main()
