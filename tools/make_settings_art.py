#!/usr/bin/env python3
"""Draws the settings screen's two backgrounds: a dark one behind the button menus and a lighter slate one
behind the lists, each a soft vertical gradient with a faint glow at the top. They are stretched over the
screen, so they are small.

Run with Debian's Python (python3-pil):
    /usr/bin/python3 tools/make_settings_art.py
It writes assets/textures/settings/ and makes the same bytes on every run.
"""

from pathlib import Path

from PIL import Image

OUT = Path(__file__).resolve().parent.parent / "assets" / "textures" / "settings"
SIZE = (54, 96)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def gradient(top, bottom, glow, glow_strength):
    picture = Image.new("RGB", SIZE)
    width, height = SIZE
    for y in range(height):
        row = mix(top, bottom, y / (height - 1))
        for x in range(width):
            # A wide ellipse of light around the top centre, fading out by a third of the height.
            dx = (x - width / 2) / (width * 0.75)
            dy = y / (height * 0.35)
            t = max(0.0, 1.0 - (dx * dx + dy * dy)) * glow_strength
            picture.putpixel((x, y), mix(row, glow, t))
    return picture


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    gradient((20, 25, 36), (10, 13, 20), (40, 52, 76), 0.6).save(OUT / "background_black.png", optimize=True)
    gradient((44, 52, 68), (26, 31, 42), (70, 86, 116), 0.5).save(OUT / "background_white.png", optimize=True)


if __name__ == "__main__":
    main()
