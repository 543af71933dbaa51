#!/usr/bin/env python3
"""Draws the home grid's pictures: the frames of an empty tile's idle screen (soft static over a dim
blue glow), the scan lines that scroll over it, the bin of the delete area, the soft shadow under a
lifted channel, the corners that round a channel tile, and the icon of the sample apps a desktop run lists.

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


# The bin: white (tinted by its image), drawn large and scaled down for smooth edges.
BIN_SIZE = (112, 128)
# The lifted card's shadow: a blurred rounded rectangle with room around it for the blur.
SHADOW_SIZE = (272, 208)
SHADOW_CARD = (238, 170)
SHADOW_BLUR = 9


def bin_icon():
    """A rounded bin with a lid and handle and three soft grooves on its body."""
    width, height = BIN_SIZE
    big = Image.new("L", (width * SUPER, height * SUPER), 0)
    draw = ImageDraw.Draw(big)
    s = SUPER
    # Handle, lid and body.
    draw.rounded_rectangle((40 * s, 4 * s, 72 * s, 22 * s), radius=7 * s, outline=255, width=7 * s)
    draw.rounded_rectangle((6 * s, 18 * s, 106 * s, 32 * s), radius=7 * s, fill=255)
    draw.rounded_rectangle((16 * s, 38 * s, 96 * s, 124 * s), radius=14 * s, fill=255)
    # Grooves cut out of the body.
    for x in (36, 56, 76):
        draw.rounded_rectangle(((x - 4) * s, 54 * s, (x + 4) * s, 108 * s), radius=4 * s, fill=0)
    mask = big.resize((width, height), Image.LANCZOS)
    picture = Image.new("RGBA", (width, height), (255, 255, 255, 0))
    picture.putalpha(mask)
    return picture


def card_shadow():
    """The shadow under a lifted channel: black, soft-edged, darkest in the middle."""
    width, height = SHADOW_SIZE
    card_w, card_h = SHADOW_CARD
    mask = Image.new("L", (width, height), 0)
    left, top = (width - card_w) // 2, (height - card_h) // 2
    ImageDraw.Draw(mask).rounded_rectangle((left, top, left + card_w, top + card_h), radius=20, fill=150)
    mask = mask.filter(ImageFilter.GaussianBlur(SHADOW_BLUR))
    picture = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    picture.putalpha(mask)
    return picture


ICON_SIZE = 192


def sample_icon():
    """A rounded square in a soft blue-to-violet gradient with a white four-tile glyph."""
    size = ICON_SIZE
    y, x = np.mgrid[0:size, 0:size].astype(np.float32) / (size - 1)
    top = np.array([86, 140, 255], np.float32)
    bottom = np.array([146, 98, 238], np.float32)
    mix = np.clip((x + y) / 2, 0, 1)[..., None]
    colour = np.clip(top * (1 - mix) + bottom * mix, 0, 255).astype(np.uint8)
    picture = Image.fromarray(colour, "RGB").convert("RGBA")
    big = Image.new("L", (size * SUPER, size * SUPER), 0)
    ImageDraw.Draw(big).rounded_rectangle((0, 0, size * SUPER - 1, size * SUPER - 1), radius=44 * SUPER,
                                          fill=255)
    picture.putalpha(big.resize((size, size), Image.LANCZOS))
    glyph = Image.new("L", (size * SUPER, size * SUPER), 0)
    draw = ImageDraw.Draw(glyph)
    tile, gap, start = 44, 12, 48
    for row in range(2):
        for column in range(2):
            left = (start + column * (tile + gap)) * SUPER
            top_edge = (start + row * (tile + gap)) * SUPER
            draw.rounded_rectangle((left, top_edge, left + tile * SUPER, top_edge + tile * SUPER),
                                   radius=12 * SUPER, fill=235)
    white = Image.new("RGBA", (size, size), (255, 255, 255, 0))
    white.putalpha(glyph.resize((size, size), Image.LANCZOS))
    return Image.alpha_composite(picture, white)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    rng = np.random.default_rng(SEED)
    for index in range(FRAMES):
        frame(rng, index).save(OUT / f"screen_{index}.png", optimize=True)
    scan_lines().save(OUT / "scan_lines.png", optimize=True)
    bin_icon().save(OUT / "bin.png", optimize=True)
    card_shadow().save(OUT / "lifted_shadow.png", optimize=True)
    sample_icon().save(OUT / "sample_icon.png", optimize=True)


if __name__ == "__main__":
    main()
