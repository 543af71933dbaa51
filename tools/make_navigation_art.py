#!/usr/bin/env python3
"""Draws the navigation pictures: the page arrows' chevrons and signs, the sign's flash and the mouse
cursor. Soft, rounded, white with a subtle shadow, at twice their size on screen.

Run with Debian's Python (python3-pil, python3-numpy):
    /usr/bin/python3 tools/make_navigation_art.py
It writes assets/textures/navigation/ and makes the same bytes on every run.
"""

from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFilter

OUT = Path(__file__).resolve().parent.parent / "assets" / "textures" / "navigation"
# Shapes are drawn this many times larger and scaled down, for smooth edges.
SUPER = 4
WHITE = (255, 255, 255, 255)
SHADOW = (0, 0, 0)


def canvas(size):
    return Image.new("L", (size[0] * SUPER, size[1] * SUPER), 0)


def shrink(mask, size):
    return mask.resize(size, Image.LANCZOS)


def with_shadow(mask, offset=(0, 4), blur=5, opacity=0.38):
    """A white picture of mask over its soft shadow, both in one RGBA image."""
    shadow_alpha = mask.filter(ImageFilter.GaussianBlur(blur))
    shadow_alpha = ImageChops.offset(shadow_alpha, offset[0], offset[1])
    shadow_alpha = shadow_alpha.point(lambda v: int(v * opacity))
    picture = Image.new("RGBA", mask.size, SHADOW + (0,))
    picture.putalpha(shadow_alpha)
    white = Image.new("RGBA", mask.size, WHITE)
    white.putalpha(mask)
    return Image.alpha_composite(picture, white)


def round_line(draw, points, width):
    """A polyline with round caps and joins."""
    draw.line(points, fill=255, width=width, joint="curve")
    r = width / 2
    for x, y in (points[0], points[-1]):
        draw.ellipse((x - r, y - r, x + r, y + r), fill=255)


def chevron(size=(128, 220), margin=22, stroke=30):
    mask = canvas(size)
    s = SUPER
    w, h = size
    left, right = (margin + stroke / 2) * s, (w - margin - stroke / 2) * s
    top, bottom = (margin + stroke / 2) * s, (h - margin - stroke / 2) * s
    round_line(ImageDraw.Draw(mask), [(left, top), (right, h * s / 2), (left, bottom)], stroke * s)
    return shrink(mask, size)


def sign(with_bar, size=(112, 112), margin=12, ring=7, stroke=10):
    """A ring with a plus (or a minus) in it."""
    mask = canvas(size)
    s = SUPER
    draw = ImageDraw.Draw(mask)
    w, h = size
    draw.ellipse((margin * s, margin * s, (w - margin) * s, (h - margin) * s), fill=255)
    inner = (margin + ring) * s
    draw.ellipse((inner, inner, w * s - inner, h * s - inner), fill=0)
    cx, cy, arm = w * s / 2, h * s / 2, 19 * s
    round_line(draw, [(cx - arm, cy), (cx + arm, cy)], stroke * s)
    if with_bar:
        round_line(draw, [(cx, cy - arm), (cx, cy + arm)], stroke * s)
    return shrink(mask, size)


def flash(size=(112, 112), margin=12):
    """A soft disc over the sign, white so that it takes any tint."""
    mask = canvas(size)
    s = SUPER
    w, h = size
    ImageDraw.Draw(mask).ellipse((margin * s, margin * s, (w - margin) * s, (h - margin) * s), fill=255)
    mask = shrink(mask, size).filter(ImageFilter.GaussianBlur(1.5))
    picture = Image.new("RGBA", size, WHITE)
    picture.putalpha(mask)
    return picture


def cursor(size=(96, 128)):
    """A rounded pointer with its tip at the top-left, white with a thin dark rim."""
    s = SUPER
    tip = (14, 12)
    outline = [tip, (14, 96), (36, 76), (52, 110), (68, 103), (53, 70), (82, 70)]
    points = [(x * s, y * s) for x, y in outline]
    body = canvas(size)
    draw = ImageDraw.Draw(body)
    draw.polygon(points, fill=255)
    # Rounded corners: the outline traced with a round pen.
    draw.line(points + [points[0]], fill=255, width=10 * s, joint="curve")
    for x, y in points:
        draw.ellipse((x - 5 * s, y - 5 * s, x + 5 * s, y + 5 * s), fill=255)
    rim = body.filter(ImageFilter.MaxFilter(4 * s + 1))
    body, rim = shrink(body, size), shrink(rim, size)
    picture = with_shadow(rim, offset=(2, 4), blur=4, opacity=0.45)
    dark = Image.new("RGBA", size, (38, 44, 58, 255))
    dark.putalpha(rim)
    picture = Image.alpha_composite(picture, dark)
    white = Image.new("RGBA", size, WHITE)
    white.putalpha(body)
    return Image.alpha_composite(picture, white)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    right = with_shadow(chevron())
    pictures = {
        "arrow_right.png": right,
        "arrow_left.png": with_shadow(chevron().transpose(Image.FLIP_LEFT_RIGHT)),
        "sign_plus.png": with_shadow(sign(True), blur=4),
        "sign_minus.png": with_shadow(sign(False), blur=4),
        "sign_flash.png": flash(),
        "cursor.png": cursor(),
    }
    for name, picture in pictures.items():
        picture.save(OUT / name, optimize=True)
        print(OUT / name)


if __name__ == "__main__":
    main()
