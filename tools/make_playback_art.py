#!/usr/bin/env python3
"""Draws playback's placeholder pictures: the app icon shown on the preview stage, the thumbnail of
video layers, and the picture of a still image that could not be read. Dark, soft and rounded like the
rest of the launcher, 512 pixels square.

Run with Debian's Python (python3-pil, python3-numpy):
    /usr/bin/python3 tools/make_playback_art.py
It writes assets/textures/playback/ and makes the same bytes on every run.
"""

from pathlib import Path

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

OUT = Path(__file__).resolve().parent.parent / "assets" / "textures" / "playback"
SIZE = 512
# Shapes are drawn this many times larger and scaled down, for smooth edges.
SUPER = 4
RADIUS = 112


def gradient(top, bottom):
    """A vertical gradient between two RGB colours, SIZE square."""
    t = np.linspace(0.0, 1.0, SIZE)[:, None, None]
    rows = (1 - t) * np.array(top, dtype=float) + t * np.array(bottom, dtype=float)
    pixels = np.broadcast_to(rows, (SIZE, SIZE, 3)).round().astype(np.uint8)
    return Image.fromarray(np.ascontiguousarray(pixels), "RGB").convert("RGBA")


def rounded_mask(inset=0, radius=RADIUS):
    big = Image.new("L", (SIZE * SUPER, SIZE * SUPER), 0)
    box = [inset * SUPER, inset * SUPER, (SIZE - inset) * SUPER - 1, (SIZE - inset) * SUPER - 1]
    ImageDraw.Draw(big).rounded_rectangle(box, radius * SUPER, fill=255)
    return big.resize((SIZE, SIZE), Image.LANCZOS)


def shape(draw_on_big):
    """A white-on-transparent mask drawn large by draw_on_big(draw, scale), then smoothed down."""
    big = Image.new("L", (SIZE * SUPER, SIZE * SUPER), 0)
    draw_on_big(ImageDraw.Draw(big), SUPER)
    return big.resize((SIZE, SIZE), Image.LANCZOS)


def tile(top, bottom, symbol_mask, symbol_colour, glow_colour):
    """A rounded tile with a gradient, a soft inner rim and a symbol with a glow behind it."""
    picture = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    body = gradient(top, bottom)
    body.putalpha(rounded_mask())
    picture = Image.alpha_composite(picture, body)

    rim = Image.new("RGBA", (SIZE, SIZE), (255, 255, 255, 0))
    ring = np.asarray(rounded_mask(), dtype=np.int16) - np.asarray(rounded_mask(6, RADIUS - 6), dtype=np.int16)
    rim.putalpha(Image.fromarray((np.clip(ring, 0, 255) * 0.16).astype(np.uint8), "L"))
    picture = Image.alpha_composite(picture, rim)

    glow = Image.new("RGBA", (SIZE, SIZE), glow_colour + (0,))
    glow.putalpha(symbol_mask.filter(ImageFilter.GaussianBlur(22)).point(lambda v: int(v * 0.55)))
    picture = Image.alpha_composite(picture, glow)

    symbol = Image.new("RGBA", (SIZE, SIZE), symbol_colour + (0,))
    symbol.putalpha(symbol_mask)
    return Image.alpha_composite(picture, symbol)


def icon_symbol(draw, s):
    # Four rounded squares: an app grid.
    for x in (150, 282):
        for y in (150, 282):
            draw.rounded_rectangle([x * s, y * s, (x + 80) * s, (y + 80) * s], 24 * s, fill=255)


def video_symbol(draw, s):
    # A play triangle inside a ring.
    draw.ellipse([136 * s, 136 * s, 376 * s, 376 * s], outline=255, width=18 * s)
    draw.polygon([(222 * s, 190 * s), (222 * s, 322 * s), (330 * s, 256 * s)], fill=255)


def missing_symbol(draw, s):
    # A picture frame with a mountain, crossed out.
    draw.rounded_rectangle([136 * s, 166 * s, 376 * s, 346 * s], 26 * s, outline=255, width=16 * s)
    draw.polygon([(170 * s, 318 * s), (236 * s, 240 * s), (286 * s, 296 * s), (312 * s, 270 * s),
                  (344 * s, 318 * s)], fill=255)
    draw.ellipse([292 * s, 196 * s, 330 * s, 234 * s], fill=255)
    draw.line([(140 * s, 380 * s), (380 * s, 136 * s)], fill=0, width=44 * s)
    draw.line([(140 * s, 380 * s), (380 * s, 136 * s)], fill=255, width=18 * s)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    pictures = {
        "icon_default.png": tile((58, 92, 170), (30, 44, 92), shape(icon_symbol), (236, 241, 250), (120, 170, 255)),
        "video_default.png": tile((44, 50, 66), (22, 26, 36), shape(video_symbol), (232, 236, 244), (79, 140, 255)),
        "missing_default.png": tile((60, 40, 48), (30, 22, 28), shape(missing_symbol), (240, 200, 206), (255, 110, 130)),
    }
    for name, picture in pictures.items():
        picture.save(OUT / name, optimize=False)


if __name__ == "__main__":
    main()
