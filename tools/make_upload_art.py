#!/usr/bin/env python3
"""Draws the upload screen's two stand-in thumbnails: the empty frame shown before a picture is
taken, and the one shown when the service has no thumbnail of a part being updated. Plain dark squares
with a soft symbol, 256 pixels, drawn stretched into the thumbnail frames.

Run with Debian's Python (python3-pil, python3-numpy):
    /usr/bin/python3 tools/make_upload_art.py
It writes assets/textures/upload/ and makes the same bytes on every run.
"""

from pathlib import Path

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

OUT = Path(__file__).resolve().parent.parent / "assets" / "textures" / "upload"
SIZE = 256
# Shapes are drawn this many times larger and scaled down, for smooth edges.
SUPER = 4


def gradient(top, bottom):
    t = np.linspace(0.0, 1.0, SIZE)[:, None, None]
    rows = (1 - t) * np.array(top, dtype=float) + t * np.array(bottom, dtype=float)
    pixels = np.broadcast_to(rows, (SIZE, SIZE, 3)).round().astype(np.uint8)
    return Image.fromarray(np.ascontiguousarray(pixels), "RGB").convert("RGBA")


def shape(draw_on_big):
    big = Image.new("L", (SIZE * SUPER, SIZE * SUPER), 0)
    draw_on_big(ImageDraw.Draw(big), SUPER)
    return big.resize((SIZE, SIZE), Image.LANCZOS)


def stand_in(top, bottom, symbol_mask, symbol_colour, glow_colour):
    picture = gradient(top, bottom)
    glow = Image.new("RGBA", (SIZE, SIZE), glow_colour + (0,))
    glow.putalpha(symbol_mask.filter(ImageFilter.GaussianBlur(12)).point(lambda v: int(v * 0.5)))
    picture = Image.alpha_composite(picture, glow)
    symbol = Image.new("RGBA", (SIZE, SIZE), symbol_colour + (0,))
    symbol.putalpha(symbol_mask)
    return Image.alpha_composite(picture, symbol)


def camera_symbol(draw, s):
    # A camera body with its lens and the bump of the viewfinder.
    draw.rounded_rectangle([96 * s, 92 * s, 160 * s, 120 * s], 10 * s, fill=255)
    draw.rounded_rectangle([60 * s, 108 * s, 196 * s, 188 * s], 18 * s, fill=255)
    draw.ellipse([98 * s, 118 * s, 158 * s, 178 * s], fill=0)
    draw.ellipse([110 * s, 130 * s, 146 * s, 166 * s], fill=255)


def missing_symbol(draw, s):
    # A picture frame with a mountain, crossed out.
    draw.rounded_rectangle([68 * s, 83 * s, 188 * s, 173 * s], 13 * s, outline=255, width=8 * s)
    draw.polygon([(85 * s, 159 * s), (118 * s, 120 * s), (143 * s, 148 * s), (156 * s, 135 * s),
                  (172 * s, 159 * s)], fill=255)
    draw.ellipse([146 * s, 98 * s, 165 * s, 117 * s], fill=255)
    draw.line([(70 * s, 190 * s), (190 * s, 68 * s)], fill=0, width=22 * s)
    draw.line([(70 * s, 190 * s), (190 * s, 68 * s)], fill=255, width=9 * s)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    pictures = {
        "thumbnail_empty.png": stand_in((38, 46, 64), (22, 27, 38), shape(camera_symbol), (150, 162, 186),
                                           (79, 140, 255)),
        "thumbnail_missing.png": stand_in((52, 36, 44), (28, 21, 27), shape(missing_symbol),
                                             (226, 186, 194), (255, 110, 130)),
    }
    for name, picture in pictures.items():
        picture.save(OUT / name, optimize=False)


if __name__ == "__main__":
    main()
