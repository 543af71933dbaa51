#!/usr/bin/env python3
"""Draws the pictures of the shop's reviews and package inspection: the star the review editor tints for
each chosen star and the warning sign a file that no layer uses gets (an expected file without a picture
gets the shop's missing-thumbnail picture). The star is white on transparent, so that the editor tints
it; the warning sign carries its own colours. Drawn four times larger and scaled down, for smooth edges.

Run with Debian's Python (python3-pil):
    /usr/bin/python3 tools/make_review_art.py
It writes assets/textures/review/ and makes the same bytes on every run.
"""

import math
from pathlib import Path

from PIL import Image, ImageDraw

OUT = Path(__file__).resolve().parent.parent / "assets" / "textures" / "review"
SUPER = 4


def smooth(size, draw_on):
    """An RGBA picture drawn at SUPER times its size by draw_on(draw, scale), then scaled down."""
    big = Image.new("RGBA", (size * SUPER, size * SUPER), (0, 0, 0, 0))
    draw_on(ImageDraw.Draw(big), SUPER)
    return big.resize((size, size), Image.LANCZOS)


def star():
    size = 128

    def draw_on(draw, s):
        centre = size / 2
        outer, inner = size * 0.48, size * 0.2
        points = []
        for i in range(10):
            radius = outer if i % 2 == 0 else inner
            angle = -math.pi / 2 + i * math.pi / 5
            points.append(((centre + radius * math.cos(angle)) * s, (centre + 4 + radius * math.sin(angle)) * s))
        draw.polygon(points, fill=(255, 255, 255, 255))

    return smooth(size, draw_on)


def warning():
    """An amber triangle with a dark exclamation mark."""
    size = 160

    def draw_on(draw, s):
        triangle = [(80 * s, 14 * s), (150 * s, 142 * s), (10 * s, 142 * s)]
        draw.polygon(triangle, fill=(240, 163, 94, 255))
        draw.rounded_rectangle((72 * s, 52 * s, 88 * s, 108 * s), radius=8 * s, fill=(30, 24, 20, 255))
        draw.ellipse((71 * s, 116 * s, 89 * s, 134 * s), fill=(30, 24, 20, 255))

    return smooth(size, draw_on)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    pictures = {"star.png": star(), "warning.png": warning()}
    for name, picture in pictures.items():
        picture.save(OUT / name, optimize=True)
        print(OUT / name)


if __name__ == "__main__":
    main()
