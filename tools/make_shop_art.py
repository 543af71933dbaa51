#!/usr/bin/env python3
"""Draws the shop's pictures: the thumbnail shown while a picture is on its way and the one shown when
the service has none, the heart of the like button, the star of a rating and the two faces of the install button (a plain
download arrow, and the same arrow over a film strip for animations with video).

Run with Debian's Python (python3-pil):
    /usr/bin/python3 tools/make_shop_art.py
It writes assets/textures/shop/ and makes the same bytes on every run.
"""

import math
from pathlib import Path

from PIL import Image, ImageDraw

OUT = Path(__file__).resolve().parent.parent / "assets" / "textures" / "shop"
# Shapes are drawn this many times larger and scaled down, for smooth edges.
SUPER = 4
FRAME = (38, 48, 66, 255)
MARK = (96, 110, 136, 255)
WHITE = (255, 255, 255, 255)


def drawn(size, paint):
    big = Image.new("RGBA", (size[0] * SUPER, size[1] * SUPER), (0, 0, 0, 0))
    paint(ImageDraw.Draw(big), SUPER)
    return big.resize(size, Image.LANCZOS)


def thumbnail_loading(size=(256, 256)):
    """A dark tile with three dots: the picture is coming."""
    def paint(draw, s):
        w, h = size[0] * s, size[1] * s
        draw.rounded_rectangle((0, 0, w - 1, h - 1), radius=36 * s, fill=FRAME)
        for i in (-1, 0, 1):
            cx, cy, r = w / 2 + i * 46 * s, h / 2, 13 * s
            draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=MARK)
    return drawn(size, paint)


def thumbnail_missing(size=(256, 256)):
    """A dark tile with a framed picture crossed out: the service has no picture."""
    def paint(draw, s):
        w, h = size[0] * s, size[1] * s
        draw.rounded_rectangle((0, 0, w - 1, h - 1), radius=36 * s, fill=FRAME)
        m = 70 * s
        draw.rounded_rectangle((m, m, w - m, h - m), radius=14 * s, outline=MARK, width=10 * s)
        draw.polygon([(m + 18 * s, h - m - 18 * s), (w / 2 - 6 * s, h / 2 - 4 * s), (w - m - 18 * s, h - m - 18 * s)],
                     fill=MARK)
        draw.line((m - 20 * s, h - m + 20 * s, w - m + 20 * s, m - 20 * s), fill=(180, 88, 98, 255), width=12 * s)
    return drawn(size, paint)


def heart(size=(96, 96)):
    """A white heart, tinted by the page: filled when liked. Two round lobes over a point."""
    def paint(draw, s):
        w = size[0] * s
        r = w * 0.22
        for cx in (w * 0.3, w * 0.7):
            draw.ellipse((cx - r, w * 0.36 - r, cx + r, w * 0.36 + r), fill=WHITE)
        # From where the lobes' edges run on straight, down to the point.
        draw.polygon([(w * 0.13, w * 0.36), (w * 0.87, w * 0.36), (w * 0.87, w * 0.5), (w * 0.5, w * 0.88),
                      (w * 0.13, w * 0.5)], fill=WHITE)
    return drawn(size, paint)


def download(with_film, size=(96, 96)):
    """A down arrow onto a tray; with film, sprocket holes run down both sides."""
    def paint(draw, s):
        w = size[0] * s
        stroke = 10 * s
        draw.line((w / 2, w * 0.14, w / 2, w * 0.58), fill=WHITE, width=stroke)
        draw.polygon([(w * 0.3, w * 0.46), (w * 0.7, w * 0.46), (w / 2, w * 0.7)], fill=WHITE)
        draw.line((w * 0.22, w * 0.84, w * 0.78, w * 0.84), fill=WHITE, width=stroke)
        if with_film:
            for x in (w * 0.06, w * 0.86):
                for i in range(4):
                    y = w * (0.12 + i * 0.2)
                    draw.rectangle((x, y, x + w * 0.08, y + w * 0.1), fill=WHITE)
    return drawn(size, paint)


def star(size=(64, 64)):
    """A white five-pointed star, tinted where it shows a rating."""
    def paint(draw, s):
        w = size[0] * s
        points = []
        for i in range(10):
            r = w * (0.48 if i % 2 == 0 else 0.2)
            a = math.pi / 2 + i * math.pi / 5
            points.append((w / 2 + r * math.cos(a), w * 0.53 - r * math.sin(a)))
        draw.polygon(points, fill=WHITE)
    return drawn(size, paint)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    pictures = {
        "thumbnail_loading.png": thumbnail_loading(),
        "thumbnail_missing.png": thumbnail_missing(),
        "heart.png": heart(),
        "download.png": download(False),
        "download_video.png": download(True),
        "star.png": star(),
    }
    for name, picture in pictures.items():
        picture.save(OUT / name, optimize=True)


if __name__ == "__main__":
    main()
