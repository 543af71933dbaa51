#!/usr/bin/env python3
"""Draws the home grid's pictures: the frames of an empty tile's idle screen (soft static over a dim
blue glow) and the scan lines that scroll over it.

Run with Debian's Python (python3-pil, python3-numpy):
    /usr/bin/python3 tools/make_home_art.py
It writes assets/textures/home/ and makes the same bytes on every run.
"""

from pathlib import Path

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

OUT = Path(__file__).resolve().parent.parent / "assets" / "textures" / "home"
# Half the screen area of an empty tile (432 x 296 units), with its rounded corners.
FRAME_SIZE = (216, 148)
CORNER_RADIUS = 12
SUPER = 4
FRAMES = 4
SEED = 2417


def glow(width, height):
    """A dim blue-grey glow, brightest a little above the centre."""
    y, x = np.mgrid[0:height, 0:width].astype(np.float32)
    dx = (x - width / 2) / (width / 2)
    dy = (y - height * 0.45) / (height / 2)
    falloff = np.clip(1.0 - (dx * dx * 0.6 + dy * dy), 0.0, 1.0)
    base = np.array([22, 27, 38], np.float32)
    lift = np.array([38, 48, 68], np.float32)
    return base + lift * falloff[..., None] ** 1.5


def rounded_mask(width, height):
    big = Image.new("L", (width * SUPER, height * SUPER), 0)
    ImageDraw.Draw(big).rounded_rectangle(
        (0, 0, width * SUPER - 1, height * SUPER - 1), radius=CORNER_RADIUS * SUPER, fill=255)
    return big.resize((width, height), Image.LANCZOS)


def frame(rng, index):
    width, height = FRAME_SIZE
    noise = rng.normal(0.0, 1.0, (height // 2, width // 2)).astype(np.float32)
    noise = np.kron(noise, np.ones((2, 2), np.float32))
    picture = glow(width, height) + noise[..., None] * (7.0 + index % 2 * 2.0)
    picture = np.clip(picture, 0, 255).astype(np.uint8)
    image = Image.fromarray(picture, "RGB").filter(ImageFilter.GaussianBlur(0.6))
    image = image.convert("RGBA")
    image.putalpha(rounded_mask(width, height))
    return image


def scan_lines():
    """Four texture rows: a dark line, a softer one, then two clear ones."""
    alpha = [70, 30, 0, 0]
    picture = np.zeros((len(alpha), 4, 4), np.uint8)
    for row, value in enumerate(alpha):
        picture[row, :, 3] = value
    return Image.fromarray(picture, "RGBA")


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    rng = np.random.default_rng(SEED)
    for index in range(FRAMES):
        frame(rng, index).save(OUT / f"screen_{index}.png", optimize=True)
    scan_lines().save(OUT / "scan_lines.png", optimize=True)


if __name__ == "__main__":
    main()
