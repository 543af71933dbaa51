#!/usr/bin/env python3
"""Draws the clock's pictures: the digit sprite sheet and the icons of the two round buttons beside it
(72 units on screen).

The sheet holds 4 x 4 cells, numbered row by row from the top-left as the Text sprite sheet reads them:
the digits 0-9 at 0-9, the separator's colon at 10, the AM mark at 11 and the PM mark at 12 (13-15 stay
clear). The digits are Open Sans Light with their corners slightly rounded, white over a faint soft glow,
at twice their size on screen; the marks are Open Sans Regular on the digits' baseline.

Run with Debian's Python (python3-pil, python3-numpy):
    /usr/bin/python3 tools/make_clock_digits.py
It writes assets/textures/clock/ and makes the same bytes on every run.
"""

from pathlib import Path

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

OUT = Path(__file__).resolve().parent.parent / "assets" / "textures" / "clock"
FONTS = Path("/usr/share/fonts/truetype/open-sans")
DIGIT_FONT = FONTS / "OpenSans-Light.ttf"
MARK_FONT = FONTS / "OpenSans-Regular.ttf"

# Shapes are drawn this many times larger and scaled down, for smooth edges.
SUPER = 4
COLUMNS, ROWS = 4, 4
# One cell in pixels, twice its size on screen: one line of the clock's 100-unit text high (a line is
# 1.362 em in Open Sans) and a digit wide with room for the glow.
CELL = (152, 272)
# Digits at this em size fill the cell's height with room for the glow.
DIGIT_EM = 236
MARK_EM = 90
# The digits' baseline from the cell's top; the marks share it.
BASELINE = 224
# The corner rounding, as a blur radius at the drawing size before the edge is found again.
ROUNDING = 7
GLOW_BLUR = 6
GLOW_OPACITY = 0.4

SPRITES = {**{index: str(index) for index in range(10)}, 10: ":", 11: "AM", 12: "PM"}


def glyph_mask(text, font_path, em):
    """The text's coverage in a cell, drawn large, with its corners rounded, then scaled down."""
    font = ImageFont.truetype(str(font_path), em * SUPER)
    size = (CELL[0] * SUPER, CELL[1] * SUPER)
    mask = Image.new("L", size, 0)
    width = font.getlength(text)
    ImageDraw.Draw(mask).text(((size[0] - width) / 2, BASELINE * SUPER), text, font=font, fill=255,
                              anchor="ls")
    return round_corners(mask, ROUNDING).resize(CELL, Image.LANCZOS)


def round_corners(mask, radius):
    """Softens a shape's corners: blurred, then cut again at half coverage with a narrow ramp."""
    blurred = np.asarray(mask.filter(ImageFilter.GaussianBlur(radius)), dtype=np.float32) / 255
    edge = np.clip((blurred - 0.5) * 6 + 0.5, 0, 1)
    return Image.fromarray((edge * 255 + 0.5).astype(np.uint8), "L")


def glowing_white(mask):
    """White picture of mask over a faint white glow of itself."""
    glow = np.asarray(mask.filter(ImageFilter.GaussianBlur(GLOW_BLUR)), dtype=np.float32) / 255
    body = np.asarray(mask, dtype=np.float32) / 255
    alpha = body + glow * GLOW_OPACITY * (1 - body)
    rgba = np.zeros(mask.size[::-1] + (4,), dtype=np.uint8)
    rgba[..., :3] = 255
    rgba[..., 3] = (np.clip(alpha, 0, 1) * 255 + 0.5).astype(np.uint8)
    return Image.fromarray(rgba, "RGBA")


def sprite(text):
    if text in ("AM", "PM"):
        return glowing_white(glyph_mask(text, MARK_FONT, MARK_EM))
    return glowing_white(glyph_mask(text, DIGIT_FONT, DIGIT_EM))


def digit_sheet():
    sheet = Image.new("RGBA", (CELL[0] * COLUMNS, CELL[1] * ROWS), (255, 255, 255, 0))
    for index, text in SPRITES.items():
        column, row = index % COLUMNS, index // COLUMNS
        sheet.paste(sprite(text), (column * CELL[0], row * CELL[1]))
    return sheet


def icon_canvas(size):
    return Image.new("L", (size * SUPER, size * SUPER), 0)


def settings_icon(size=144):
    """A gear: a ring of eight rounded teeth around a hub with a hole."""
    mask = icon_canvas(size)
    s = size * SUPER
    centre = s / 2
    draw = ImageDraw.Draw(mask)
    body, tooth_out, tooth_half = 0.30 * s, 0.42 * s, 0.075 * s
    draw.ellipse((centre - body, centre - body, centre + body, centre + body), fill=255)
    for k in range(8):
        angle = k * np.pi / 4
        direction = np.array([np.cos(angle), np.sin(angle)])
        side = np.array([-direction[1], direction[0]])
        corners = [centre + direction * r + side * h for r, h in
                   ((body * 0.8, -tooth_half * 1.2), (tooth_out, -tooth_half), (tooth_out, tooth_half),
                    (body * 0.8, tooth_half * 1.2))]
        draw.polygon([tuple(point) for point in corners], fill=255)
    mask = round_corners(mask, 3 * SUPER)
    hole = 0.13 * s
    ImageDraw.Draw(mask).ellipse((centre - hole, centre - hole, centre + hole, centre + hole), fill=0)
    return white(mask.resize((size, size), Image.LANCZOS))


def messages_icon(size=144):
    """An envelope: a rounded outline with its flap folded down to the middle."""
    mask = icon_canvas(size)
    s = size * SUPER
    draw = ImageDraw.Draw(mask)
    stroke = int(0.075 * s)
    left, right, top, bottom = 0.14 * s, 0.86 * s, 0.25 * s, 0.75 * s
    draw.rounded_rectangle((left, top, right, bottom), radius=0.09 * s, outline=255, width=stroke)
    inset = stroke * 1.4
    flap = [(left + inset, top + inset), (s / 2, 0.52 * s), (right - inset, top + inset)]
    draw.line(flap, fill=255, width=stroke, joint="curve")
    radius = stroke / 2
    for x, y in (flap[0], flap[-1]):
        draw.ellipse((x - radius, y - radius, x + radius, y + radius), fill=255)
    return white(mask.resize((size, size), Image.LANCZOS))


def white(mask):
    picture = Image.new("RGBA", mask.size, (255, 255, 255, 0))
    picture.putalpha(mask)
    return picture


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    pictures = {
        "digits.png": digit_sheet(),
        "icon_settings.png": settings_icon(),
        "icon_messages.png": messages_icon(),
    }
    for name, picture in pictures.items():
        picture.save(OUT / name, optimize=True)
        print("wrote", OUT / name)


if __name__ == "__main__":
    main()
